// Parsing of the capture program's options into one consistent request.
#include "capture_options.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

#include "size_option.hpp"

namespace brelvik::capture {

const char* const capture_usage =
    "usage: brelvik-capture [--at MS | --from MS --to MS | --sheet] [--fps F] [--size WxH]\n"
    "                       [--out PATH] [--raw]\n"
    "Renders the demo's timeline offline, frame-exact, without a display.\n"
    "  --at MS        one still at MS milliseconds (a PNG file)\n"
    "  --from, --to   the range to capture, in milliseconds (default 0 to 30000)\n"
    "  --fps F        frames per second (default 60); frame i shows round(i * 1000 / F) ms\n"
    "  --size WxH     picture size (default 1920x1080); the picture is scaled, never cropped\n"
    "  --out PATH     a folder for numbered PNGs (default \"capture\"), a .png for --at and "
    "--sheet,\n"
    "                 an .mp4 to encode with ffmpeg, or - for raw RGB frames on standard output\n"
    "  --raw          raw RGB frames on standard output (the same as --out -)\n"
    "  --sheet        one PNG with a grid of 30 small frames across the whole demo\n"
    "  --threads N    threads that encode a PNG sequence while the next frames render\n"
    "                 (default: one per processor)\n";

namespace {

using offscreen::parse_number;

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

ParsedOptions parse_capture_options(const std::vector<std::string>& arguments) {
    CaptureOptions options;
    std::optional<double> at, from, to;
    bool sheet = false;
    bool raw = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") return HelpRequested{};
        if (argument == "--sheet") {
            sheet = true;
            continue;
        }
        if (argument == "--raw") {
            raw = true;
            continue;
        }
        const bool takes_value = argument == "--at" || argument == "--from" || argument == "--to" ||
                                 argument == "--fps" || argument == "--size" ||
                                 argument == "--out" || argument == "--threads";
        if (!takes_value) return OptionsError{"unknown option " + argument};
        if (i + 1 >= arguments.size()) return OptionsError{argument + " needs a value"};
        const std::string& value = arguments[++i];
        if (argument == "--out") {
            if (value.empty()) return OptionsError{"--out needs a path"};
            options.out_path = value;
        } else if (argument == "--size") {
            const auto size = offscreen::parse_picture_size(value);
            if (!size) return OptionsError{offscreen::picture_size_refusal(value)};
            options.width = size->width;
            options.height = size->height;
        } else {
            const auto number = parse_number(value);
            if (!number) return OptionsError{argument + " wants a number, not " + value};
            if (argument == "--threads") {
                if (*number < 1 || *number > 256 || *number != std::floor(*number))
                    return OptionsError{"--threads wants a whole number from 1 to 256, not " +
                                        value};
                options.threads = static_cast<int>(*number);
            } else if (argument == "--fps") {
                if (*number <= 0.0 || *number > 1000.0)
                    return OptionsError{"--fps must lie above 0 and at most 1000"};
                options.fps = *number;
            } else if (*number < 0.0) {
                return OptionsError{argument + " must not be negative"};
            } else if (argument == "--at") {
                at = number;
            } else if (argument == "--from") {
                from = number;
            } else {
                to = number;
            }
        }
    }
    if (at && (from || to || sheet)) return OptionsError{"--at takes no --from, --to or --sheet"};
    if (sheet && (from || to || raw)) return OptionsError{"--sheet takes no --from, --to or --raw"};
    if (from) options.from_ms = *from;
    if (to) options.to_ms = *to;
    if (options.from_ms > options.to_ms) return OptionsError{"--from lies after --to"};

    if (raw || options.out_path == "-") {
        if (at || sheet) return OptionsError{"raw frames are for ranges, not for --at or --sheet"};
        options.output = Output::raw_video;
        options.out_path = "-";
    } else if (at) {
        options.output = Output::png_still;
        options.from_ms = options.to_ms = *at;
        if (options.out_path.empty())
            options.out_path = "brelvik-" + std::to_string(std::llround(*at)) + ".png";
    } else if (sheet) {
        options.output = Output::contact_sheet;
        if (options.out_path.empty()) options.out_path = "brelvik-sheet.png";
    } else if (ends_with(options.out_path, ".mp4")) {
        options.output = Output::mp4_video;
        // 4:2:0 keeps one colour sample per 2 x 2 pixels: an odd side has no whole last pair.
        if (options.width % 2 != 0 || options.height % 2 != 0) {
            return OptionsError{"an .mp4 (4:2:0) needs an even width and height, not " +
                                std::to_string(options.width) + "x" +
                                std::to_string(options.height)};
        }
    } else {
        options.output = Output::png_sequence;
        if (options.out_path.empty()) options.out_path = "capture";
    }
    if (options.threads == 0) {
        options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    return options;
}

}  // namespace brelvik::capture
