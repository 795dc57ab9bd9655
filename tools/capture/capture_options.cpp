// Parsing of the capture program's options into one consistent request.
#include "capture/capture_options.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include "command_line/option_values.hpp"
#include "playback/request_time.hpp"

namespace brelvik::capture {

// Built once at start-up by joining literals with the demo's end rounded to whole milliseconds, so
// the default range and the past-end limit it quotes follow demo_end_ms. The other limits it names
// (1 to 1000 fps, a million frames) are enforced separately, by lowest_fps, highest_fps and
// most_frames.
const std::string capture_usage =
    "usage: brelvik-capture [--at MS | --from MS --to MS | --sheet] [--fps F] [--size WxH]\n"
    "                       [--out PATH] [--raw] [--quality standard|high] [--threads N]\n"
    "                       [--overwrite] [--past-end] [--chunk K/N | --frames A-B] [--resume]\n"
    "                       [--music]\n"
    "       brelvik-capture --join --out VIDEO.mp4 [--overwrite]\n"
    "Renders the demo's timeline offline, frame-exact, without a display.\n"
    "  --at MS        one still at MS milliseconds (a PNG file)\n"
    "  --from, --to   the range to capture, in milliseconds (default 0 to " +
    std::to_string(std::lround(demo_end_ms)) +
    ", at most an hour)\n"
    "  --fps F        frames per second, 1 to 1000 (default 60); frame i shows round(i * 1000 / "
    "F)\n"
    "                 ms; a capture holds at most a million frames\n"
    "  --size WxH     picture size (default 1920x1080); the picture is scaled, never cropped\n"
    "  --out PATH     a folder for numbered PNGs (default \"capture\"; a new or empty one), a "
    ".png\n"
    "                 for --at and --sheet, an .mp4 to encode with ffmpeg, or - for raw RGB\n"
    "                 frames on standard output\n"
    "  --raw          raw RGB frames on standard output (the same as --out -)\n"
    "  --quality Q    for an .mp4: standard (4:2:0, plays everywhere; the default) or high\n"
    "                 (4:4:4 at a lower CRF, a master for editing)\n"
    "  --sheet        one PNG with a grid of 30 small frames across the whole demo\n"
    "  --threads N    threads that encode a PNG sequence while the next frames render\n"
    "                 (default: one per processor)\n"
    "  --overwrite    replace an existing .png or .mp4; without it one is refused before\n"
    "                 anything renders (a folder's frames are never replaced)\n"
    "  --past-end     allow times after the demo's end at " +
    std::to_string(std::lround(demo_end_ms)) +
    " ms, which show the black screen that\n"
    "                 follows it; without it such a time is refused\n"
    "  --chunk K/N    only chunk K (from 0) of N near-equal runs of the range's frames, as\n"
    "                 a scheduler's array task K of N; the frames are the whole capture's, bit\n"
    "                 for bit: PNGs by their numbers into a folder that the chunks share, or\n"
    "                 for an .mp4 a segment VIDEO.chunk-K-of-N.mp4 for --join\n"
    "  --frames A-B   only frames A to B of the range's grid (frame i at round(i * 1000 / F)\n"
    "                 ms); an .mp4's segment is VIDEO.frames-A-B.mp4\n"
    "  --resume       with --chunk or --frames: keep the frames or the segment already whole\n"
    "                 and render only what is missing, after a task failed or was cancelled\n"
    "  --join         joins the segments of --out VIDEO.mp4 into it without encoding again;\n"
    "                 refuses a missing, doubled or foreign segment, naming it, and leaves\n"
    "                 the segments as they are\n"
    "  --music        for an .mp4: muxes the music beside the shaders (the one file named\n"
    "                 music.ogg, music.flac or music.wav) into it as AAC, in sync to the frame:\n"
    "                 the song's start is the demo's 0 ms; where it ends the video goes on silent\n"
    "  --version      prints the version\n"
    "It reads the shaders below ./src/tavolune/shaders (where there are none, the installed "
    "ones).\n";

namespace {

using command_line::parse_number;

// The extension of the path's last part, in lower case; empty for none, and for a path that ends
// in a slash, which names a folder.
std::string extension_of(const std::string& path) {
    // When the path has no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // path is the name. For "out/" the name is empty, so no dot is found and the extension is
    // empty: the path names a folder.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    // A dot at position 0 is a bare leading dot, as in ".png". Such a name counts as having no
    // extension, so "--out .png" is taken as a folder, not as a picture.
    if (dot == std::string::npos || dot == 0) return {};
    // The extension keeps its dot, and after lowering "Clip.MP4" gives ".mp4". Callers therefore
    // compare against ".mp4" and ".png" regardless of the case typed.
    std::string extension = name.substr(dot);
    // The cast to unsigned char keeps tolower defined for bytes above 127, which a plain char may
    // hold as negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// "A" SEPARATOR "B", two whole numbers of digits alone, or nothing.
std::optional<std::pair<std::int64_t, std::int64_t>> whole_pair(const std::string& text,
                                                                char separator) {
    // The text splits at the first separator only. "3/4/5" gives "3" and "4/5", and the second
    // part then fails the digit test, so the whole value is refused.
    const auto at = text.find(separator);
    if (at == std::string::npos) return std::nullopt;
    const auto whole = [](std::string_view digits) -> std::optional<std::int64_t> {
        // At most 12 digits keeps the value at or below 999,999,999,999, far inside int64, so the
        // loop cannot overflow. Signs, spaces and empty sides are refused.
        if (digits.empty() || digits.size() > 12) return std::nullopt;
        std::int64_t value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    // With '-' as the separator, "-5" splits into an empty first part, which is refused. So a
    // negative frame number can never come through --frames.
    const auto first = whole(std::string_view(text).substr(0, at));
    const auto second = whole(std::string_view(text).substr(at + 1));
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

// Rounds to the nearest whole number for messages only: a rate of 59.94 fps prints as "60".
std::string whole_text(double value) { return std::to_string(std::llround(value)); }

// A time as it was given, without the rounding that would make 30000.4 read as the end itself.
std::string time_text(double ms) {
    // %.10g keeps up to ten significant digits and drops trailing zeros. So 30000.4 prints as
    // "30000.4" and 500.0 prints as "500"; the message shows the time that was actually refused.
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", ms);
    return text;
}

// What the command line says, each value checked on its own; the output is chosen from it after.
struct GivenOptions {
    // Holds the CaptureOptions defaults plus the values that need no cross-check. The values whose
    // meaning depends on other options (at, from, to, quality, chunk, frames, sheet, raw) stay
    // apart until choose_output resolves them.
    CaptureOptions options;
    std::optional<double> at, from, to;
    std::optional<std::string> quality;
    std::optional<std::pair<std::int64_t, std::int64_t>> chunk, frames;
    bool sheet = false;
    bool raw = false;
};

// One option's value into the given options; an error text, or nothing.
std::optional<std::string> take_value(GivenOptions& given, const std::string& option,
                                      const std::string& value) {
    CaptureOptions& options = given.options;
    if (option == "--out") {
        if (value.empty()) return "--out needs a path";
        options.out_path = value;
        return std::nullopt;
    }
    if (option == "--quality") {
        if (value != "standard" && value != "high")
            return "--quality wants standard or high, not " + value;
        given.quality = value;
        return std::nullopt;
    }
    if (option == "--size") {
        const auto size = command_line::parse_picture_size(value);
        if (!size) return command_line::picture_size_refusal(value);
        options.width = size->width;
        options.height = size->height;
        return std::nullopt;
    }
    if (option == "--chunk" || option == "--frames") {
        const bool chunk = option == "--chunk";
        const auto pair = whole_pair(value, chunk ? '/' : '-');
        if (!pair) {
            return chunk ? "--chunk wants K/N, chunk K (from 0) of N, not " + value
                         : "--frames wants A-B, frame numbers from A to B, not " + value;
        }
        // N must be at least 1 and K must be below N. So "0/1" is accepted, while "3/3" and "0/0"
        // are refused.
        if (chunk && (pair->second < 1 || pair->first >= pair->second)) {
            return "--chunk wants K/N with N at least 1 and K from 0 to N-1, not " + value;
        }
        // A equal to B is allowed and selects a single frame.
        if (!chunk && pair->first > pair->second) return "--frames " + value + ": A lies after B";
        (chunk ? given.chunk : given.frames) = pair;
        return std::nullopt;
    }
    if (option == "--at" || option == "--from" || option == "--to") {
        const auto ms = read_request_ms(value);
        if (!ms) return request_ms_refusal(option, value);
        (option == "--at" ? given.at : option == "--from" ? given.from : given.to) = ms;
        return std::nullopt;
    }
    // Only --fps and --threads reach this point. Every other option that takes a value has already
    // returned above, and read_options passes nothing else here.
    const auto number = parse_number(value);
    if (!number) return option + " wants a number, not " + value;
    if (option == "--threads") {
        // The floor test refuses fractions such as 2.5. The bounds are inclusive, so both 1 and
        // 256 are accepted.
        if (*number < 1 || *number > 256 || *number != std::floor(*number))
            return "--threads wants a whole number from 1 to 256, not " + value;
        options.threads = static_cast<int>(*number);
    } else if (option == "--fps") {
        // The bounds are inclusive, so exactly 1 and exactly 1000 fps pass.
        if (*number < lowest_fps || *number > highest_fps)
            return "--fps wants a rate from 1 to 1000, not " + value;
        options.fps = *number;
    }
    return std::nullopt;
}

std::variant<GivenOptions, OptionsError, HelpRequested> read_options(
    const std::vector<std::string>& arguments) {
    GivenOptions given;
    // Records every option seen, flags included, so any repeat is refused. Arguments are scanned
    // left to right: an error met before --help wins, and --help met first returns at once.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") return HelpRequested{};
        const bool is_flag = argument == "--sheet" || argument == "--raw" ||
                             argument == "--overwrite" || argument == "--past-end" ||
                             argument == "--resume" || argument == "--join" ||
                             argument == "--music";
        const bool takes_value = argument == "--at" || argument == "--from" || argument == "--to" ||
                                 argument == "--fps" || argument == "--size" ||
                                 argument == "--out" || argument == "--threads" ||
                                 argument == "--quality" || argument == "--chunk" ||
                                 argument == "--frames";
        // There are no positional arguments. Any word that is not a known option, including a
        // stray value, is refused here.
        if (!is_flag && !takes_value) return OptionsError{"unknown option " + argument};
        if (!seen.insert(argument).second) {
            return OptionsError{argument + " is given twice; give it once"};
        }
        if (argument == "--sheet") {
            given.sheet = true;
        } else if (argument == "--overwrite") {
            given.options.overwrite = true;
        } else if (argument == "--past-end") {
            given.options.past_end = true;
        } else if (argument == "--resume") {
            given.options.resume = true;
        } else if (argument == "--join") {
            given.options.join = true;
        } else if (argument == "--music") {
            given.options.music = true;
        } else if (argument == "--raw") {
            given.raw = true;
        } else if (i + 1 >= arguments.size()) {
            return OptionsError{argument + " needs a value"};
        } else if (const auto error = take_value(given, argument, arguments[++i])) {
            return OptionsError{*error};
        }
    }
    // Each value here is valid on its own; how the options combine is checked only by
    // choose_output.
    return given;
}

// The request the options make together: the range, the kind of output and its path.
// The range's order and size; an error text, or nothing.
std::optional<std::string> take_range(GivenOptions& given) {
    // Resolves the range, checks its size, and checks the end-of-demo limit. It runs first in
    // choose_output, because choose_frames computes its frame grid from from_ms and to_ms.
    CaptureOptions& options = given.options;
    if (given.at && (given.from || given.to || given.sheet))
        return "--at takes no --from, --to or --sheet";
    if (given.sheet && (given.from || given.to || given.raw))
        return "--sheet takes no --from, --to or --raw";
    // Only the given ends replace the defaults of 0 and the demo's end. A --to alone below 0 is
    // therefore refused by the next check.
    if (given.from) options.from_ms = *given.from;
    if (given.to) options.to_ms = *given.to;
    if (options.from_ms > options.to_ms) return "--from lies after --to";
    // Both ends count as frames. For example, 0 to 30000 ms at 60 fps gives floor(30000 * 60 /
    // 1000) + 1 = 1801 frames.
    const double frames = std::floor((options.to_ms - options.from_ms) * options.fps / 1000.0) + 1;
    // Only range captures face the frame limit; --at and --sheet are exempt from it.
    if (!given.at && !given.sheet && frames > most_frames) {
        return "that range is " + whole_text(frames) + " frames at " + whole_text(options.fps) +
               " fps; a capture takes at most " + whole_text(most_frames);
    }
    if (!options.past_end) {
        // What follows the end is black: asked for by a slip far more often than on purpose.
        const double end = static_cast<double>(demo_end_ms);
        // Pairs each option's name with its optional so one loop checks all three. Only times
        // actually given are checked, so the default to_ms, which equals the end, always passes.
        const std::pair<const char*, const std::optional<double>*> times[] = {
            {"--at", &given.at}, {"--from", &given.from}, {"--to", &given.to}};
        for (const auto& [option, time] : times) {
            // The test is strictly greater, so a time exactly at the demo's end is allowed.
            if (*time && **time > end) {
                return std::string(option) + " " + time_text(**time) +
                       " lies past the demo's end at " + whole_text(end) +
                       " ms; give --past-end for the black screen after it";
            }
        }
    }
    return std::nullopt;
}

// Raw frames on standard output, a still or a contact sheet; an error text, or nothing.
std::optional<std::string> choose_stream_or_picture(GivenOptions& given) {
    CaptureOptions& options = given.options;
    // Either --raw or "--out -" selects raw output. --raw overrides any path given to --out, since
    // out_path is then reset to "-".
    if (given.raw || options.out_path == "-") {
        if (given.at || given.sheet) return "raw frames are for ranges, not for --at or --sheet";
        options.output = Output::raw_video;
        options.out_path = "-";
        return std::nullopt;
    }
    const std::string extension = extension_of(options.out_path);
    // A trailing slash marks a folder, which a still or a sheet cannot write into.
    const bool names_folder = !options.out_path.empty() && options.out_path.back() == '/';
    // By this point the raw case has returned, so the request is either --at or --sheet, and this
    // picks the option named in the message.
    const char* what = given.at ? "--at" : "--sheet";
    // A name with no extension is accepted as given. So "--at 500 --out shot" writes the PNG to
    // the file "shot".
    if (names_folder || (!extension.empty() && extension != ".png"))
        return std::string(what) + " writes one .png file, not " + options.out_path;
    options.output = given.at ? Output::png_still : Output::contact_sheet;
    if (options.out_path.empty()) {
        // The default name rounds the time to whole milliseconds: "--at 1234.6" gives
        // "brelvik-1235.png".
        options.out_path = given.at ? "brelvik-" + std::to_string(std::llround(*given.at)) + ".png"
                                    : "brelvik-sheet.png";
    }
    // The still's range collapses to its single time. This happens after take_range, which checked
    // the time through given.at rather than through from_ms and to_ms.
    if (given.at) options.from_ms = options.to_ms = *given.at;
    return std::nullopt;
}

// A range into a video or a folder of PNGs, by the name --out gives; an error text, or nothing.
std::optional<std::string> choose_range_file(GivenOptions& given) {
    CaptureOptions& options = given.options;
    const std::string extension = extension_of(options.out_path);
    // "clips.mp4/" has an empty extension because of its trailing slash, so it falls through to
    // become a folder of PNGs.
    if (extension == ".mp4") {
        options.output = Output::mp4_video;
        // Only "high" changes the quality, since standard is already the default.
        if (given.quality == "high") options.quality = VideoQuality::high;
        // 4:2:0 keeps one colour sample per 2 x 2 pixels: an odd side has no whole last pair.
        if (options.quality == VideoQuality::standard &&
            (options.width % 2 != 0 || options.height % 2 != 0)) {
            return "an .mp4 (4:2:0) needs an even width and height, not " +
                   std::to_string(options.width) + "x" + std::to_string(options.height);
        }
        return std::nullopt;
    }
    if (extension == ".png")
        return "a .png holds one picture: use --at or --sheet, or give a folder for a sequence";
    if (!extension.empty()) {
        return "--out " + options.out_path +
               ": brelvik-capture writes a folder of PNGs, a .png, an .mp4 or - (raw frames), "
               "not " +
               extension + " (a folder named so: end it with /)";
    }
    // A path with no extension, or none at all, becomes a folder; an empty path uses "capture".
    options.output = Output::png_sequence;
    if (options.out_path.empty()) options.out_path = "capture";
    return std::nullopt;
}

// The frames of a chunk or of --frames, and a video's segment; an error text, or nothing.
std::optional<std::string> choose_frames(GivenOptions& given) {
    CaptureOptions& options = given.options;
    // --join is checked before anything about chunks, so its refusal text covers --chunk, --frames
    // and --resume as well.
    if (options.join) {
        if (given.at || given.sheet || given.raw || given.chunk || given.frames || options.resume ||
            given.from || given.to || given.quality || options.music) {
            return "--join takes only --out and --overwrite: the segments say the rest";
        }
        // An empty --out also fails here, since its extension is empty.
        if (extension_of(options.out_path) != ".mp4") return "--join needs --out VIDEO.mp4";
        return std::nullopt;
    }
    if (!given.chunk && !given.frames) {
        if (options.resume) return "--resume is for --chunk or --frames";
        return std::nullopt;
    }
    if (given.chunk && given.frames) return "--chunk and --frames each choose the frames: give one";
    if (given.at || given.sheet) return "--chunk and --frames are for ranges, not --at or --sheet";
    const FrameSpan range = frames_of_range(options.from_ms, options.to_ms, options.fps);
    if (given.chunk) {
        const Chunk chunk{given.chunk->first, given.chunk->second};
        // There must be at least one frame per chunk. A 10-frame range refuses 12 chunks, while 10
        // chunks gives one frame each.
        if (chunk.count > range.count()) {
            return "--chunk " + std::to_string(chunk.index) + "/" + std::to_string(chunk.count) +
                   ": the range has " + std::to_string(range.count()) +
                   " frames, fewer than the chunks";
        }
        options.chunk = chunk;
        // chunk_of picks run K of the range's frames, so each chunk's numbers belong to the grid
        // of the whole capture.
        options.frames = chunk_of(range, chunk.index, chunk.count);
    } else {
        const FrameSpan frames{given.frames->first, given.frames->second};
        // Frame numbers are those of the whole range's grid and must lie between its first and
        // last frame.
        if (frames.first < range.first || frames.last > range.last) {
            return "--frames " + std::to_string(frames.first) + "-" + std::to_string(frames.last) +
                   " lies outside the range's frames " + std::to_string(range.first) + "-" +
                   std::to_string(range.last);
        }
        options.frames = frames;
    }
    return std::nullopt;
}

// The order matters. take_range fills the range that choose_frames splits, and choose_frames may
// end a --join before any output is chosen from the path. Output-dependent checks come last, once
// the output is known.
ParsedOptions choose_output(GivenOptions given) {
    if (auto error = take_range(given)) return OptionsError{std::move(*error)};
    if (auto error = choose_frames(given)) return OptionsError{std::move(*error)};
    if (given.options.join) {
        // A join renders nothing, so the path-based output choice is skipped.
        given.options.output = Output::mp4_video;
        return given.options;
    }
    const bool one_stream_or_picture =
        given.raw || given.options.out_path == "-" || given.at || given.sheet;
    if (auto error =
            one_stream_or_picture ? choose_stream_or_picture(given) : choose_range_file(given)) {
        return OptionsError{std::move(*error)};
    }
    CaptureOptions& options = given.options;
    // given.quality is set even for "standard", so naming any quality without an .mp4 output is
    // refused.
    if (given.quality && options.output != Output::mp4_video)
        return OptionsError{"--quality is for an .mp4"};
    if (options.music && (options.output != Output::mp4_video || options.frames)) {
        return OptionsError{
            "--music is for a whole capture into an .mp4, without --chunk or --frames"};
    }
    if (options.frames && options.output == Output::mp4_video) {
        // The whole video's path moves to video_path, and out_path becomes the segment. For
        // example, "film.mp4" with --chunk 2/8 gives "film.chunk-2-of-8.mp4".
        options.video_path = options.out_path;
        options.out_path = segment_path(options.video_path, options.chunk, *options.frames);
    }
    // A value of 0 means --threads was not given. hardware_concurrency may return 0, hence the
    // floor of 1.
    if (options.threads == 0) {
        options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    return options;
}

}  // namespace

std::string segment_path(const std::string& video_path, const std::optional<Chunk>& chunk,
                         const FrameSpan& frames) {
    // Drops the last four characters, the ".mp4" that the callers have checked for
    // case-insensitively. A name ending in ".MP4" thus gets a lower-case ".mp4" after its segment
    // tag.
    const std::string stem = video_path.substr(0, video_path.size() - 4);
    if (chunk) {
        return stem + ".chunk-" + std::to_string(chunk->index) + "-of-" +
               std::to_string(chunk->count) + ".mp4";
    }
    // For example, --frames 100-199 of "film.mp4" gives "film.frames-100-199.mp4".
    return stem + ".frames-" + std::to_string(frames.first) + "-" + std::to_string(frames.last) +
           ".mp4";
}

ParsedOptions parse_capture_options(const std::vector<std::string>& arguments) {
    auto read = read_options(arguments);
    // A help request or a per-option error returns before any cross-checks run.
    if (auto* help = std::get_if<HelpRequested>(&read)) return *help;
    if (auto* error = std::get_if<OptionsError>(&read)) return *error;
    return choose_output(std::get<GivenOptions>(std::move(read)));
}

}  // namespace brelvik::capture
