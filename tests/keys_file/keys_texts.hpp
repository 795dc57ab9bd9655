// The keys tests' shared texts: the shipped keys file, and a text's keys with a failure if none.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "keys_file/keys_file.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::keys_file {

inline std::string shipped_keys_text() {
    std::string path = BRELVIK_SOURCE_DIR;
    path += "/src/tavolune/shaders/tav-fractals.keys";
    return testing::read_file(path);
}

// Empty keys, and a failure of the test naming the line, when the text is refused.
inline tavolune::FractalsKeys parsed_keys(const std::string& text) {
    ParsedKeys result = parse_keys(text);
    if (auto* error = std::get_if<KeysError>(&result)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->reason << "\n" << text;
        return {};
    }
    return std::get<tavolune::FractalsKeys>(std::move(result));
}

}  // namespace brelvik::keys_file
