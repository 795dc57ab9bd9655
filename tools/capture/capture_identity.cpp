// The identity of a capture, written beside its frames and in its segments.
#include "capture/capture_identity.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <variant>

#include "tavolune/fractals_keys.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::capture {

namespace {

constexpr const char* prefix = "brelvik-capture-1";

// FNV-1a: it tells files apart that a maker changed, which is all that the join asks of it; it is
// no defence against a forged segment.
void mix(std::uint64_t& hash, const std::string& bytes) {
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    // The length ends each part, so moving text from one file to the next changes the digest.
    const std::string length = std::to_string(bytes.size()) + ";";
    for (const unsigned char byte : length) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
}

std::string folder_digest(const tavolune::ShaderFolder& folder) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    std::vector<std::string> names(tavolune::ShaderFolder::file_names().begin(),
                                   tavolune::ShaderFolder::file_names().end());
    names.push_back(std::string(tavolune::fractals_keys_name));
    // The balls' keys only where they stand, so a folder without them keeps the digest it had.
    std::error_code absent;
    if (std::filesystem::exists(
            std::filesystem::symlink_status(folder.path_of(tavolune::balls_keys_name), absent)))
        names.push_back(std::string(tavolune::balls_keys_name));
    for (const std::string& name : names) {
        mix(hash, name);
        const auto text = folder.read(name);
        // A missing keys file means the built-in keys; a missing shader fails the render itself.
        mix(hash, std::holds_alternative<std::string>(text) ? std::get<std::string>(text) : "");
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

CaptureIdentity::CaptureIdentity(const CaptureOptions& options,
                                 const tavolune::ShaderFolder& folder)
    : range_(number_text(options.from_ms) + "-" + number_text(options.to_ms) + "@" +
             number_text(options.fps)),
      size_(std::to_string(options.width) + "x" + std::to_string(options.height)),
      quality_(options.output != Output::mp4_video     ? "png"
               : options.quality == VideoQuality::high ? "high"
                                                       : "standard"),
      digest_(folder_digest(folder)),
      from_ms_(options.from_ms),
      to_ms_(options.to_ms),
      fps_(options.fps),
      width_(options.width),
      height_(options.height) {}

std::optional<CaptureIdentity> CaptureIdentity::read(const std::string& text) {
    std::istringstream fields(text);
    std::string start;
    CaptureIdentity identity;
    if (!(fields >> start >> identity.range_ >> identity.size_ >> identity.quality_ >>
          identity.digest_) ||
        start != prefix) {
        return std::nullopt;
    }
    std::string rest;
    if (fields >> rest) return std::nullopt;
    // The numbers back from their text: "FROM-TO@FPS" and "WxH".
    char after_to = 0;
    char after_height = 0;
    if (std::sscanf(identity.range_.c_str(), "%lf-%lf@%lf%c", &identity.from_ms_, &identity.to_ms_,
                    &identity.fps_, &after_to) != 3 ||
        std::sscanf(identity.size_.c_str(), "%dx%d%c", &identity.width_, &identity.height_,
                    &after_height) != 2 ||
        !(identity.fps_ >= lowest_fps && identity.fps_ <= highest_fps) ||
        !(identity.from_ms_ >= 0 && identity.from_ms_ <= identity.to_ms_) ||
        (identity.to_ms_ - identity.from_ms_) * identity.fps_ / 1000.0 > most_frames ||
        identity.width_ < 1 || identity.height_ < 1) {
        return std::nullopt;
    }
    return identity;
}

std::string CaptureIdentity::text() const {
    return std::string(prefix) + " " + range_ + " " + size_ + " " + quality_ + " " + digest_;
}

std::string CaptureIdentity::difference(const CaptureIdentity& other) const {
    if (digest_ != other.digest_) return "the shaders or the keys file";
    if (range_ != other.range_) return "the range or the rate";
    if (size_ != other.size_) return "the size";
    if (quality_ != other.quality_) return "the quality";
    return {};
}

}  // namespace brelvik::capture
