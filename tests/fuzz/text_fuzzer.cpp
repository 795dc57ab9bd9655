// Fuzzes what outside bytes reach: the shader loader, the NUL check and the error-text quoting.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "diagnostics/fatal_error.hpp"
#include "diagnostics/quoted_text.hpp"
#include "gl_toolkit/nul_terminated.hpp"
#include "import_utils/file_loader.hpp"

namespace {

// Aborting makes the fuzzing engine record the current input as a crash.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "text_fuzzer: %s\n", what);
    std::abort();
}

// One file per process, named by its pid so parallel fuzzing processes keep apart; built once and
// reused for every input.
const std::string& scratch_file() {
    static const std::string path = "/tmp/brelvik-fuzz-" + std::to_string(::getpid()) + ".glsl";
    return path;
}

void check_quoting(std::string_view text) {
    const std::string quoted = brelvik::quoted_text(text);
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') fail("quotes missing");
    // Skips the two outer quotes; any byte below 0x20 or equal to 0x7f inside them means an escape
    // was missed.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        const auto byte = static_cast<unsigned char>(quoted[i]);
        if (byte < 0x20 || byte == 0x7f) fail("a control character passed through unescaped");
        if (byte == '"' && quoted[i - 1] != '\\') fail("an inner quote passed through unescaped");
    }
}

// to_nul_terminated must throw FatalError exactly for texts holding a NUL, and otherwise return an
// equal copy followed by a terminator.
void check_nul_conversion(std::string_view text) {
    const bool has_nul = text.find('\0') != std::string_view::npos;
    try {
        const std::string copy = brelvik::gl_toolkit::to_nul_terminated(text);
        if (has_nul) fail("a text with a NUL was converted");
        if (copy != text || copy.c_str()[copy.size()] != '\0') fail("the copy differs");
    } catch (const brelvik::FatalError&) {
        if (!has_nul) fail("a text without a NUL was refused");
    }
}

// The input goes to disk; loading must return the same bytes or fail only with the invalid UTF-8
// message.
void check_loader(std::string_view bytes) {
    if (FILE* file = std::fopen(scratch_file().c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    try {
        if (brelvik::import_utils::load_shader_source(scratch_file()) != bytes)
            fail("the loader changed bytes");
    } catch (const brelvik::FatalError& error) {
        const std::string expected =
            "Error loading file: " + scratch_file() + "\nError: stream did not contain valid UTF-8";
        if (error.what() != expected) fail("an unexpected loader failure");
    }
}

}  // namespace

// libFuzzer calls this once per input; each input runs through all three checks, a failure aborts,
// and 0 means it passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_quoting(bytes);
    check_nul_conversion(bytes);
    check_loader(bytes);
    return 0;
}
