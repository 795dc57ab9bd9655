// PNG writing with a fixed filter and libdeflate.
#include "picture_files/png_file.hpp"

#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "file_writing/file_writing.hpp"

namespace brelvik::picture_files {

namespace {

// Level 1 of libdeflate compresses a filtered frame about as well as zlib's level 6 at a fraction
// of its time; higher levels cost far more than the few per cent they save.
constexpr int compression_level = 1;
constexpr std::uint8_t filter_up = 2;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
               std::size_t size) {
    put_u32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put_u32(out, libdeflate_crc32(0, out.data() + start, size + 4));
}

struct CompressorRelease {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

}  // namespace

std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgb) {
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    const auto rows = static_cast<std::size_t>(height);
    if (rgb.size() != row * rows) throw std::runtime_error("a picture's bytes do not fit its size");

    // Each row is its filter byte and its difference to the row above (the first to zeros).
    std::vector<std::uint8_t> filtered((row + 1) * rows);
    for (std::size_t y = 0; y < rows; ++y) {
        std::uint8_t* out = filtered.data() + y * (row + 1);
        const std::uint8_t* current = rgb.data() + y * row;
        out[0] = filter_up;
        if (y == 0) {
            std::memcpy(out + 1, current, row);
        } else {
            const std::uint8_t* above = current - row;
            for (std::size_t x = 0; x < row; ++x)
                out[1 + x] = static_cast<std::uint8_t>(current[x] - above[x]);
        }
    }

    const std::unique_ptr<libdeflate_compressor, CompressorRelease> compressor(
        libdeflate_alloc_compressor(compression_level));
    if (!compressor) throw std::runtime_error("cannot start the PNG compressor");
    std::vector<std::uint8_t> compressed(
        libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
    const std::size_t compressed_size = libdeflate_zlib_compress(
        compressor.get(), filtered.data(), filtered.size(), compressed.data(), compressed.size());
    if (compressed_size == 0) throw std::runtime_error("cannot compress a PNG picture");

    std::vector<std::uint8_t> png;
    png.reserve(compressed_size + 64);
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.insert(png.end(), signature, signature + 8);
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    // 8 bits per channel, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    put_chunk(png, "IHDR", header.data(), header.size());
    put_chunk(png, "IDAT", compressed.data(), compressed_size);
    put_chunk(png, "IEND", nullptr, 0);
    return png;
}

void write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgb) {
    file_writing::write_file_atomically(path, encode_png(width, height, rgb),
                                        capture_never_replaces);
}

}  // namespace brelvik::picture_files
