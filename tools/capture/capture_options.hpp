// The capture program's command line.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brelvik::capture {

enum class Output { png_sequence, png_still, raw_video, mp4_video, contact_sheet };

struct CaptureOptions {
    Output output = Output::png_sequence;
    double from_ms = 0.0;
    double to_ms = 30000.0;
    double fps = 60.0;
    int width = 1920;
    int height = 1080;
    int threads = 0;       // PNG encoder threads; 0 until parsed, then at least 1
    std::string out_path;  // the folder, file or video; "-" for raw frames on standard output
};

struct OptionsError {
    std::string message;
};

struct HelpRequested {};

using ParsedOptions = std::variant<CaptureOptions, OptionsError, HelpRequested>;

ParsedOptions parse_capture_options(const std::vector<std::string>& arguments);

extern const char* const capture_usage;

}  // namespace brelvik::capture
