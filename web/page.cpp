// The calls into the page's script (page.js), which owns the page's elements.
#include "page.hpp"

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

EM_JS(void, page_offer_play_again, (void* player), {
    brelvikPage.offerPlayAgain(function() { _brelvik_play_again(player); });
});

EM_JS(void, page_fetch_files, (const char* joined_paths, void* receiver), {
    const paths = UTF8ToString(joined_paths).split("\n");
    brelvikPage.fetchAll(paths).then(function(results) {
        results.forEach(function(result, index) {
            if (result.bytes) {
                const bytes = _malloc(Math.max(result.bytes.length, 1));
                HEAPU8.set(result.bytes, bytes);
                _brelvik_file_arrived(receiver, index, bytes, result.bytes.length, 0);
                _free(bytes);
            } else {
                const size = lengthBytesUTF8(result.reason) + 1;
                const reason = _malloc(size);
                stringToUTF8(result.reason, reason, size);
                _brelvik_file_arrived(receiver, index, 0, 0, reason);
                _free(reason);
            }
        });
        _brelvik_files_fetched(receiver);
    });
});
// clang-format on

}  // namespace

std::string query() {
    char* text = page_query();
    std::string copy(text);
    std::free(text);
    return copy;
}

void show_failure(const std::string& description) { page_show_failure(description.c_str()); }

void show_state(const char* state) { page_show_state(state); }

void fetch_files(const std::vector<std::string>& paths, void* receiver) {
    std::string joined;
    for (const std::string& path : paths) joined += (joined.empty() ? "" : "\n") + path;
    page_fetch_files(joined.c_str(), receiver);
}

void offer_play_again(void* player) { page_offer_play_again(player); }

}  // namespace brelvik::web::page
