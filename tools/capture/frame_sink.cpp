// The frame sinks of the capture program.
#include "frame_sink.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "ordered_writer.hpp"
#include "png_file.hpp"

namespace brelvik::capture {

namespace {

std::string system_error_text(int code) { return std::strerror(code); }

void write_all(int descriptor, const std::uint8_t* bytes, std::size_t count, const char* what) {
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("cannot write to ") + what + ": " +
                                     system_error_text(errno));
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

class PngSequence : public FrameSink {
public:
    PngSequence(std::string folder, int width, int height, int threads)
        : folder_(std::move(folder)),
          writer_(
              [width, height](const std::vector<std::uint8_t>& rgb) {
                  return encode_png(width, height, rgb);
              },
              static_cast<std::size_t>(threads), 2 * static_cast<std::size_t>(threads)) {
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        if (error)
            throw std::runtime_error("cannot create the folder " + folder_ + ": " +
                                     error.message());
        ensure_writable_file((std::filesystem::path(folder_) / ".brelvik-probe").string());
    }
    void write(std::int64_t index, std::vector<std::uint8_t> rgb) override {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05lld.png", static_cast<long long>(index));
        writer_.write((std::filesystem::path(folder_) / name).string(), std::move(rgb));
    }
    void finish() override { writer_.finish(); }
    void abandon() override { writer_.abandon(); }

private:
    std::string folder_;
    OrderedWriter writer_;
};

class PngStill : public FrameSink {
public:
    PngStill(std::string path, int width, int height)
        : path_(std::move(path)), width_(width), height_(height) {
        ensure_writable_file(path_);
    }
    void write(std::int64_t, std::vector<std::uint8_t> rgb) override {
        write_png(path_, width_, height_, rgb);
    }

private:
    std::string path_;
    int width_;
    int height_;
};

class RawFrames : public FrameSink {
public:
    RawFrames() {
        // A reader that goes away must show up as a write error, not end the process silently.
        std::signal(SIGPIPE, SIG_IGN);
        if (::isatty(STDOUT_FILENO)) {
            throw std::runtime_error(
                "raw frames are binary: send standard output to a file or a pipe (ffmpeg -f "
                "rawvideo ...)");
        }
    }
    void write(std::int64_t, std::vector<std::uint8_t> rgb) override {
        write_all(STDOUT_FILENO, rgb.data(), rgb.size(), "standard output");
    }
};

class Mp4Video : public FrameSink {
public:
    explicit Mp4Video(const CaptureOptions& options)
        : path_(options.out_path), partial_(options.out_path + ".partial.mp4") {
        const std::string ffmpeg = find_on_path("ffmpeg");
        if (ffmpeg.empty()) {
            throw std::runtime_error(
                "an .mp4 needs ffmpeg on PATH; without it, pipe --raw frames to an encoder or "
                "capture PNGs");
        }
        ensure_writable_file(partial_);
        std::signal(SIGPIPE, SIG_IGN);
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0)
            throw std::runtime_error("cannot start ffmpeg: " + system_error_text(errno));
        char fps[32];
        std::snprintf(fps, sizeof fps, "%.6g", options.fps);
        const std::string size =
            std::to_string(options.width) + "x" + std::to_string(options.height);
        // The path goes to ffmpeg as one argument, never through a shell. The frames are full-range
        // RGB; they become limited-range BT.709 YUV 4:2:0, and the stream says so, so that players
        // and editors, which take HD video for BT.709, show the colours that were rendered.
        std::vector<std::string> arguments = {
            ffmpeg,
            "-hide_banner",
            "-loglevel",
            "error",
            "-y",
            "-f",
            "rawvideo",
            "-pix_fmt",
            "rgb24",
            "-s",
            size,
            "-r",
            fps,
            "-i",
            "-",
            "-vf",
            "scale=in_range=pc:out_range=tv:out_color_matrix=bt709,"
            "format=yuv420p",
            "-c:v",
            "libx264",
            "-preset",
            "medium",
            "-crf",
            "16",
            "-pix_fmt",
            "yuv420p",
            "-colorspace",
            "bt709",
            "-color_primaries",
            "bt709",
            "-color_trc",
            "bt709",
            "-color_range",
            "tv",
            "-movflags",
            "+faststart",
            partial_};
        encoder_ = ::fork();
        if (encoder_ == 0) {
            ::dup2(pipe_ends[0], STDIN_FILENO);
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
            std::vector<char*> argv;
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            std::_Exit(127);
        }
        ::close(pipe_ends[0]);
        input_ = pipe_ends[1];
        if (encoder_ < 0) {
            ::close(input_);
            throw std::runtime_error("cannot start ffmpeg: " + system_error_text(errno));
        }
    }
    ~Mp4Video() override {
        if (input_ >= 0) ::close(input_);
        if (encoder_ > 0) {
            ::kill(encoder_, SIGTERM);
            ::waitpid(encoder_, nullptr, 0);
        }
        std::remove(partial_.c_str());
    }
    void write(std::int64_t, std::vector<std::uint8_t> rgb) override {
        write_all(input_, rgb.data(), rgb.size(), "ffmpeg");
    }
    void finish() override {
        ::close(input_);
        input_ = -1;
        int status = 0;
        ::waitpid(encoder_, &status, 0);
        encoder_ = -1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            throw std::runtime_error("ffmpeg failed to encode " + path_);
        }
        if (std::rename(partial_.c_str(), path_.c_str()) != 0) {
            throw std::runtime_error("cannot write " + path_ + ": " + system_error_text(errno));
        }
    }

private:
    std::string path_;
    std::string partial_;
    pid_t encoder_ = -1;
    int input_ = -1;
};

}  // namespace

void ensure_writable_file(const std::string& path) {
    const std::string probe = path + ".probe";
    FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + system_error_text(errno));
    std::fclose(file);
    std::remove(probe.c_str());
}

std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string folder(rest.substr(0, colon));
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

std::unique_ptr<FrameSink> make_frame_sink(const CaptureOptions& options) {
    switch (options.output) {
        case Output::png_still:
            return std::make_unique<PngStill>(options.out_path, options.width, options.height);
        case Output::raw_video:
            return std::make_unique<RawFrames>();
        case Output::mp4_video:
            return std::make_unique<Mp4Video>(options);
        case Output::png_sequence:
            return std::make_unique<PngSequence>(options.out_path, options.width, options.height,
                                                 options.threads);
        case Output::contact_sheet:
            // The sheet is assembled from tiles and written whole by its own path.
            break;
    }
    throw std::logic_error("no frame sink for a contact sheet");
}

}  // namespace brelvik::capture
