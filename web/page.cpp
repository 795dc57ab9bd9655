// The calls into the page's script (page.js), which owns the page's elements.
#include "web/page.hpp"

#include <emscripten.h>

#include <cstdlib>

namespace brelvik::web::page {

namespace {

// clang-format off
EM_JS(char*, page_query, (), {
    const text = window.location.search || "";
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

EM_JS(void, page_show_failure, (const char* description), {
    brelvikPage.fail(UTF8ToString(description));
});

EM_JS(void, page_show_state, (const char* state), {
    brelvikPage.show(UTF8ToString(state));
});

EM_JS(void, page_frame_shown, (int width, int height), {
    brelvikPage.frameShown(width, height);
});

EM_JS(void, page_offer_play_again, (void* receiver), {
    brelvikPage.offerPlayAgain(function() { _brelvik_play_again(receiver); });
});

// Paths arrive joined by newlines, and the flags arrive as one character per file, "1" meaning the
// file may be absent.
EM_JS(void, page_fetch_files, (const char* joined_paths, const char* absent_flags, void* receiver), {
    const paths = UTF8ToString(joined_paths).split("\n");
    const mayBeAbsent = UTF8ToString(absent_flags).split("").map(function(flag) { return flag === "1"; });
    brelvikPage.fetchAll(paths, mayBeAbsent).then(function(results) {
        // Three arrays of one 32-bit entry per file; the texts they point to are freed after.
        const count = results.length;
        // Four bytes per entry, written through HEAPU32, so each entry is a 32-bit address or
        // size.
        const bytes = _malloc(4 * count);
        const sizes = _malloc(4 * count);
        const reasons = _malloc(4 * count);
        const owned = [bytes, sizes, reasons];
        results.forEach(function(result, index) {
            let data = 0;
            let reason = 0;
            if (result.bytes) {
                // At least one byte is allocated, so an empty file still gets a non-null pointer
                // with size 0, unlike an absent file, where both pointers are 0.
                data = _malloc(Math.max(result.bytes.length, 1));
                HEAPU8.set(result.bytes, data);
                owned.push(data);
            } else if (!result.absent) {
                const size = lengthBytesUTF8(result.reason) + 1;
                reason = _malloc(size);
                stringToUTF8(result.reason, reason, size);
                owned.push(reason);
            }
            // The byte address is shifted right by 2 to index 32-bit words; for example, arrays at
            // 1024 put entry 2 at HEAPU32[258].
            HEAPU32[(bytes >> 2) + index] = data;
            HEAPU32[(sizes >> 2) + index] = result.bytes ? result.bytes.length : 0;
            HEAPU32[(reasons >> 2) + index] = reason;
        });
        // The call is synchronous, and every block is freed once it returns, so the receiver must
        // copy whatever it keeps.
        _brelvik_files_fetched(receiver, bytes, sizes, reasons);
        owned.forEach(function(pointer) { _free(pointer); });
    });
});
// clang-format on

}  // namespace

// page_query returns a malloc'd buffer; it is copied into a std::string and then freed here.
std::string query() {
    char* text = page_query();
    std::string copy(text);
    std::free(text);
    return copy;
}

void show_failure(const std::string& description) { page_show_failure(description.c_str()); }

void show_state(const char* state) { page_show_state(state); }

// For example, "a" and "b", with only b allowed to be absent, give the strings "a\nb" and "01".
void fetch_files(const std::vector<FileRequest>& files, void* receiver) {
    std::string joined;
    std::string absent_flags;
    for (const FileRequest& file : files) {
        // The newline goes only between paths, so splitting on it gives back one path per request.
        joined += (joined.empty() ? "" : "\n") + file.path;
        absent_flags += file.may_be_absent ? '1' : '0';
    }
    page_fetch_files(joined.c_str(), absent_flags.c_str(), receiver);
}

void offer_play_again(void* player) { page_offer_play_again(player); }

void frame_shown(DrawingSize size) { page_frame_shown(size.width, size.height); }

}  // namespace brelvik::web::page
