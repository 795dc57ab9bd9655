// The refusal of an output name that holds something the capture never replaces.
#pragma once

#include <stdexcept>
#include <string>

namespace brelvik::picture_files {

// A FIFO, a device, a socket or the like stands where a file or folder was to be written: a
// request that cannot be met as given, which the programs answer with status 2, as they do a bad
// option, rather than a failure to write.
class OutputRefused : public std::runtime_error {
public:
    explicit OutputRefused(const std::string& line) : std::runtime_error(line) {}
};

}  // namespace brelvik::picture_files
