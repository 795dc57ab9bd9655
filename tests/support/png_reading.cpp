// Reading PNGs through libpng's simplified interface.
#include "support/png_reading.hpp"

#include <png.h>

#include <stdexcept>

namespace brelvik::testing {

std::vector<std::uint8_t> read_png(const std::string& path, int& width, int& height) {
    png_image image{};
    // The simplified interface expects a zeroed struct with its version set before the header is
    // read.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    }
    // The output format is chosen after the header is read, so that libpng converts the file's own
    // format to 3 bytes per pixel and PNG_IMAGE_SIZE covers width·height·3.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means packed rows, top row first.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgb;
}

}  // namespace brelvik::testing
