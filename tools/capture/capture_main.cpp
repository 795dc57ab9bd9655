// brelvik-capture: the demo's timeline rendered offline, frame-exact, to PNGs, raw frames or video.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "capture/capture_identity.hpp"
#include "capture/capture_options.hpp"
#include "capture/frame_sink.hpp"
#include "capture/music_mux.hpp"
#include "capture/offscreen_timeline.hpp"
#include "capture/progress.hpp"
#include "capture/video_join.hpp"
#include "capture/video_segment.hpp"
#include "command_line/shader_location.hpp"
#include "command_line/tool_command_line.hpp"
#include "diagnostics/fatal_error.hpp"
#include "file_writing/file_writing.hpp"
#include "file_writing/output_refused.hpp"
#include "keys_file/demo_keys.hpp"
#include "keys_file/keys_file.hpp"
#include "picture_files/png_file.hpp"
#include "recording/frame_schedule.hpp"
#include "recording/mp4_video.hpp"
#include "recording/run_summary.hpp"
#include "recording/stop_request.hpp"
#include "timeline.hpp"

namespace {

using namespace brelvik::capture;
using namespace brelvik::recording;
using brelvik::file_writing::writable_file_target;
using brelvik::picture_files::write_png;

constexpr int sheet_columns = 6;
constexpr int sheet_rows = 5;
static_assert(sheet_columns * sheet_rows == static_cast<int>(brelvik::demo_end_ms / 1000.0f),
              "a tile for each second of the demo");

// The shader folder's keys, read before any output is made: a bad file is refused in one line.
brelvik::keys_file::DemoKeys folder_keys() {
    auto read = brelvik::keys_file::DemoKeys::read(brelvik::command_line::tool_shader_folder());
    if (auto* refusal = std::get_if<std::string>(&read)) throw brelvik::FatalError(*refusal);
    return std::get<brelvik::keys_file::DemoKeys>(std::move(read));
}

std::string frame_name(std::int64_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05lld.png", static_cast<long long>(index));
    return name;
}

// A chunk's frames less those already in its folder, once the chunk holds them: without --resume
// any of them there is refused; with it, the chunk renders from its first missing frame and writes
// only the missing ones. What a task killed outright left under a temporary name goes.
std::vector<ScheduledFrame> frames_still_missing(const CaptureOptions& options,
                                                 std::vector<ScheduledFrame> frames) {
    if (options.output != Output::png_sequence || !options.frames) return frames;
    const std::filesystem::path folder(options.out_path);
    // What a killed task left aside, by the frame it was for: looked up once for the whole chunk.
    std::map<std::string, std::vector<std::filesystem::path>> left_aside;
    {
        std::error_code error;
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (name.ends_with(".png.partial")) {
                left_aside[name.substr(0, name.size() - 8)].push_back(entry->path());
            } else if (const auto beside = brelvik::file_writing::aside_of(name)) {
                left_aside[*beside].push_back(entry->path());
            }
        }
    }
    std::optional<std::int64_t> first_missing;
    for (ScheduledFrame& frame : frames) {
        if (!frame.written) continue;
        const std::string name = frame_name(frame.index);
        std::error_code error;
        const bool whole =
            std::filesystem::exists(std::filesystem::symlink_status(folder / name, error));
        const auto aside = left_aside.find(name);
        if ((whole || aside != left_aside.end()) && !options.resume) {
            throw std::runtime_error(
                "the folder " + options.out_path + " already holds frames of these (" +
                (whole ? name : aside->second.front().filename().string()) +
                "); give --resume to render only the missing ones");
        }
        if (aside != left_aside.end()) {
            // Only what is a plain file of its own is ours to remove; anything else stays.
            for (const std::filesystem::path& partial : aside->second) {
                if (std::filesystem::is_regular_file(std::filesystem::symlink_status(partial, error)))
                    std::filesystem::remove(partial, error);
            }
        }
        if (whole) {
            frame.written = false;
        } else if (!first_missing) {
            first_missing = frame.index;
        }
    }
    if (!first_missing) return {};
    // The frame before the first missing one is drawn again, as a chunk's first is, so the state
    // the missing frames follow is the whole capture's.
    std::vector<ScheduledFrame> resumed =
        schedule_span({*first_missing, options.frames->last}, options.fps);
    for (ScheduledFrame& frame : resumed) {
        if (frame.written && std::filesystem::exists(std::filesystem::symlink_status(
                                 folder / frame_name(frame.index)))) {
            frame.written = false;
        }
    }
    return resumed;
}

// A chunk's segment that a run before this one finished, when --resume asks to keep it.
bool segment_already_whole(const CaptureOptions& options, const CaptureIdentity& identity) {
    std::error_code error;
    if (!options.resume || !std::filesystem::exists(options.out_path, error)) return false;
    const auto segment = VideoSegment::read(required_program("ffprobe"), options.out_path);
    if (!segment || segment->identity != identity.text() || !(segment->frames == *options.frames) ||
        segment->packets != options.frames->count()) {
        return false;
    }
    std::cerr << run_summary(options.out_path, segment->packets, options.width, options.height,
                             std::filesystem::file_size(options.out_path, error))
              << '\n';
    return true;
}

// A still's one frame is drawn as a still; the frames of a range as the timeline plays them.
void capture_range(const CaptureOptions& options, std::vector<ScheduledFrame> frames,
                   bool still = false) {
    const brelvik::keys_file::DemoKeys keys = folder_keys();
    std::optional<CaptureIdentity> identity;
    if (options.frames) {
        identity.emplace(options, brelvik::command_line::tool_shader_folder());
        if (options.output == Output::mp4_video && segment_already_whole(options, *identity))
            return;
    }
    // With the music, the frames go to a video of their own first, and the music joins them after.
    std::optional<MusicMux> music;
    if (options.music) music.emplace(options, brelvik::command_line::tool_shader_folder());
    std::unique_ptr<FrameSink> sink =
        make_frame_sink(music ? music->video_options() : options, identity ? &*identity : nullptr);
    frames = frames_still_missing(options, std::move(frames));
    OffscreenTimeline renderer(options.width, options.height,
                              brelvik::command_line::tool_shader_folder(), keys);
    std::vector<std::uint8_t> rgb;
    std::size_t written_count = 0;
    for (const ScheduledFrame& frame : frames) written_count += frame.written ? 1 : 0;
    Progress progress(written_count);
    try {
        for (const ScheduledFrame& frame : frames) {
            stop_if_requested();
            if (still) {
                renderer.render_still(frame.elapsed_ms, options.fps);
            } else {
                renderer.render(frame.elapsed_ms);
            }
            if (!frame.written) continue;
            renderer.read(rgb);
            sink->write(frame.index, std::move(rgb));
            progress.advance();
        }
        stop_if_requested();
        sink->finish();
        if (music) music->finish();
    } catch (...) {
        progress.finish();
        sink->abandon();
        // An encoder that died of the same Ctrl+C shows up as a failed write: the cause is the
        // interrupt.
        stop_if_requested();
        throw;
    }
    progress.finish();
    const std::string where =
        options.output == Output::raw_video ? "standard output" : options.out_path;
    std::cerr << run_summary(where, static_cast<std::int64_t>(written_count), options.width,
                             options.height, music ? music->bytes_written() : sink->bytes_written())
              << '\n';
}

void capture_sheet(const CaptureOptions& options) {
    // Both sides are divided by the number of columns, so each tile keeps the frame's aspect; the
    // sheet is then one row shorter than it is wide in tiles.
    const int tile_width = std::max(1, options.width / sheet_columns);
    const int tile_height = std::max(1, options.height / sheet_columns);
    const int sheet_width = tile_width * sheet_columns;
    const int sheet_height = tile_height * sheet_rows;
    const brelvik::keys_file::DemoKeys keys = folder_keys();
    const std::string target =
        writable_file_target(options.out_path, brelvik::picture_files::capture_never_replaces);
    refuse_replacing(target, options.out_path, options.overwrite);
    OffscreenTimeline renderer(tile_width, tile_height, brelvik::command_line::tool_shader_folder(),
                              keys);
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(sheet_width) * sheet_height * 3);
    std::vector<std::uint8_t> tile;
    const std::vector<float> times = contact_sheet_times();
    Progress progress(times.size());
    for (std::size_t k = 0; k < times.size(); ++k) {
        stop_if_requested();
        renderer.render_still(times[k], options.fps);
        renderer.read(tile);
        const int column = static_cast<int>(k) % sheet_columns;
        const int row = static_cast<int>(k) / sheet_columns;
        for (int y = 0; y < tile_height; ++y) {
            std::copy_n(
                tile.begin() + static_cast<std::ptrdiff_t>(y) * tile_width * 3, tile_width * 3,
                sheet.begin() + (static_cast<std::ptrdiff_t>(row * tile_height + y) * sheet_width +
                                 column * tile_width) *
                                    3);
        }
        progress.advance();
    }
    progress.finish();
    stop_if_requested();
    write_png(options.out_path, sheet_width, sheet_height, sheet);
    std::error_code ignored;
    std::cerr << run_summary(options.out_path, static_cast<std::int64_t>(times.size()), sheet_width,
                             sheet_height, std::filesystem::file_size(target, ignored))
              << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    stop_on_interrupt();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto read =
        brelvik::command_line::read_tool_command_line<CaptureOptions, HelpRequested, OptionsError>(
            "brelvik-capture", arguments, parse_capture_options, capture_usage);
    if (const int* status = std::get_if<int>(&read)) return *status;
    const CaptureOptions& options = std::get<CaptureOptions>(read);
    brelvik::install_fatal_terminate_handler();
    try {
        switch (options.output) {
            case Output::png_still:
                capture_range(options, {{0, static_cast<float>(options.from_ms), true}}, true);
                break;
            case Output::contact_sheet:
                capture_sheet(options);
                break;
            case Output::png_sequence:
            case Output::raw_video:
            case Output::mp4_video:
                if (options.join) {
                    join_video(options);
                } else {
                    capture_range(options, options.frames
                                               ? schedule_span(*options.frames, options.fps)
                                               : schedule_frames(options.from_ms, options.to_ms,
                                                                 options.fps));
                }
                break;
        }
    } catch (const Interrupted& error) {
        std::cerr << "brelvik-capture: " << error.what() << '\n';
        return 130;
    } catch (const brelvik::file_writing::OutputRefused& error) {
        std::cerr << "brelvik-capture: " << error.what() << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "brelvik-capture: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
