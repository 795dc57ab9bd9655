// The refusal of a name to be written that holds something our programs never replace.
#pragma once

#include <stdexcept>
#include <string>

namespace brelvik::file_writing {

// A FIFO, a device, a socket or the like stands where a file or folder was to be written: a
// request that cannot be met as given, which the programs answer with status 2, as they do a bad
// option, rather than a failure to write.
class OutputRefused : public std::runtime_error {
public:
    explicit OutputRefused(const std::string& line) : std::runtime_error(line) {}
};

}  // namespace brelvik::file_writing
