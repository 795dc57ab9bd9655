// A tool's command line before the tool runs: --version and --help answered, a refused option told.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "command_line/program_version.hpp"

namespace brelvik::command_line {

// The options to run with, or the exit status of a command line answered here: the version and
// the usage on standard output with 0, a refused option in one line on standard error with 2.
// parse gives Options, Help or Error (with its message).
template <typename Options, typename Help, typename Error, typename Parse>
std::variant<Options, int> read_tool_command_line(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  Parse&& parse, std::string_view usage) {
    if (asks_for_version(arguments)) {
        std::cout << version_line(program);
        return EXIT_SUCCESS;
    }
    auto parsed = parse(arguments);
    if (std::holds_alternative<Help>(parsed)) {
        std::cout << usage;
        return EXIT_SUCCESS;
    }
    if (const auto* error = std::get_if<Error>(&parsed)) {
        std::cerr << program << ": " << error->message << " (--help lists the options)\n";
        return 2;
    }
    return std::get<Options>(std::move(parsed));
}

}  // namespace brelvik::command_line
