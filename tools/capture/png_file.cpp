// PNG reading and writing through libpng's simplified interface.
#include "png_file.hpp"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace brelvik::capture {

// Written beside the path with .partial appended, then renamed onto it, so the path never holds
// half a picture; rgb must hold width * height * 3 bytes in packed rows, as the stride of 0 asks.
void write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgb) {
    const std::string partial = path + ".partial";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, partial.c_str(), 0, rgb.data(), 0, nullptr)) {
        // The message is copied before the partial file is removed.
        const std::string reason = image.message;
        std::remove(partial.c_str());
        throw std::runtime_error("cannot write " + path + ": " + reason);
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

std::vector<std::uint8_t> read_png(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    }
    // Setting the format after the header is read makes libpng convert any PNG to 8-bit RGB, and
    // PNG_IMAGE_SIZE then sizes the buffer for it.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    }
    // width and height are set only once the whole image has been read.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgb;
}

}  // namespace brelvik::capture
