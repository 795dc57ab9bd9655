// What makes the frames of two runs parts of one capture: the grid, the picture and what it was
// drawn from.
#pragma once

#include <optional>
#include <string>

#include "capture/capture_options.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::capture {

class CaptureIdentity {
public:
    // The options' range, rate, size and quality, and a digest of the shader folder's shaders and
    // keys file as they are now.
    CaptureIdentity(const CaptureOptions& options, const tavolune::ShaderFolder& folder);
    // A text that text() gave, or nothing for any other.
    static std::optional<CaptureIdentity> read(const std::string& text);

    // One line without spaces in its values, for a file or a video's comment.
    std::string text() const;
    // What differs from the other one, in words ("the shaders or keys", "the size"); empty when
    // nothing does.
    std::string difference(const CaptureIdentity& other) const;
    // The frames of the whole capture, and its picture's size.
    FrameSpan frames() const { return frames_of_range(from_ms_, to_ms_, fps_); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    CaptureIdentity() = default;
    std::string range_;  // from, to and rate
    std::string size_;
    std::string quality_;
    std::string digest_;
    double from_ms_ = 0.0;
    double to_ms_ = 0.0;
    double fps_ = 1.0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace brelvik::capture
