// Image comparison for golden-frame and capture tests.
#include "support/image_compare.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace brelvik::testing {

ImageDifference compare_rgb(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                            int channel_threshold) {
    ImageDifference result{0.0, 1.0, 255};
    // Mismatched sizes or empty input return the worst result set just above: PSNR 0, every pixel
    // differing and a largest difference of 255.
    if (a.size() != b.size() || a.empty()) return result;
    double squared = 0.0;
    std::size_t differing = 0;
    int largest = 0;
    // The bound pixel + 2 < size stops before a trailing partial triple, so one or two leftover
    // bytes are never compared.
    for (std::size_t pixel = 0; pixel + 2 < a.size(); pixel += 3) {
        bool off = false;
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const int d = std::abs(int(a[pixel + channel]) - int(b[pixel + channel]));
            squared += double(d) * d;
            largest = std::max(largest, d);
            // A channel must exceed the threshold strictly, so a difference equal to it still
            // counts as matching.
            off = off || d > channel_threshold;
        }
        differing += off ? 1 : 0;
    }
    // The mean runs over every channel byte. For example, one channel off by 10 in a 3-byte image
    // gives 100 / 3 ≈ 33.3, and 10·log10(65025 / 33.3) ≈ 32.9 dB.
    const double mean_squared = squared / double(a.size());
    result.psnr = mean_squared == 0.0 ? std::numeric_limits<double>::infinity()
                                      : 10.0 * std::log10(255.0 * 255.0 / mean_squared);
    // The share is taken over whole pixels, not channel bytes.
    result.share_differing = double(differing) / double(a.size() / 3);
    result.largest_channel_difference = largest;
    return result;
}

std::vector<std::uint8_t> difference_image(const std::vector<std::uint8_t>& a,
                                           const std::vector<std::uint8_t>& b) {
    // Only the shorter length is covered, so the extra bytes of the longer buffer are dropped.
    std::vector<std::uint8_t> image(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < image.size(); ++i) {
        // Each difference is scaled by 8 and capped at 255: a difference of 3 shows as 24, and
        // anything from 32 up is saturated.
        image[i] = static_cast<std::uint8_t>(std::min(255, 8 * std::abs(int(a[i]) - int(b[i]))));
    }
    return image;
}

double mean_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Mismatched or empty inputs give the maximum, 255.
    if (a.size() != b.size() || a.empty()) return 255.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

}  // namespace brelvik::testing
