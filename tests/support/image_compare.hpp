// Comparing rendered frames with reference frames, with a tolerance fit for driver differences.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brelvik::testing {

struct ImageDifference {
    double psnr;             // peak signal-to-noise ratio in dB; infinite when identical
    double share_differing;  // share of pixels with a channel off by more than the threshold
    int largest_channel_difference;
};

ImageDifference compare_rgb(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                            int channel_threshold);

// An image of the per-pixel differences, amplified so that small ones can be seen.
std::vector<std::uint8_t> difference_image(const std::vector<std::uint8_t>& a,
                                           const std::vector<std::uint8_t>& b);

// Mean absolute difference per channel, 0 to 255.
double mean_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace brelvik::testing
