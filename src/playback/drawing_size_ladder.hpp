// The ladder of drawing sizes that a slow machine steps down and a fast one climbs back up.
#pragma once

#include <array>

#include "drawing_size.hpp"

namespace brelvik {

// From the frame's own size down to a sixteenth of its pixels, all 16:9, each rung a quarter to a
// half fewer pixels than the one above.
inline constexpr std::array<DrawingSize, 8> drawing_size_ladder = {{{1920, 1080},
                                                                    {1600, 900},
                                                                    {1280, 720},
                                                                    {1120, 630},
                                                                    {960, 540},
                                                                    {800, 450},
                                                                    {640, 360},
                                                                    {480, 270}}};

}  // namespace brelvik
