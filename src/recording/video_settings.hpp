// What a video is asked to be: its frames' size and rate, its quality, and where it goes.
#pragma once

#include <string>
#include <string_view>

namespace brelvik::recording {

// standard: 4:2:0, which every player shows; high: a 4:4:4 master at a lower CRF for editors.
enum class VideoQuality { standard, high };

// How a finished file already at the path is met.
enum class Replacing {
    refused,   // one line naming --overwrite, before anything renders
    replaced,  // the maker asked for it (--overwrite)
    // The path is only the first name tried: the video takes the first of it, its stem-1, stem-2
    // and so on that is free when it is whole, so no file is ever replaced, even one made meanwhile.
    fresh_name,
};

struct VideoSettings {
    int width = 1920;
    int height = 1080;
    double fps = 60.0;
    VideoQuality quality = VideoQuality::standard;
    std::string path;
    Replacing replacing = Replacing::refused;
    // How a refusal of what stands at the path ends, as in "which the capture never replaces; give
    // another name": each program has its own way out.
    std::string_view never_replaced;
};

}  // namespace brelvik::recording
