// The fractals' table of values at its edge cases, which the keys and the scene must both give.
#pragma once

namespace brelvik::tavolune {

struct FractalsTableCase {
    float t;
    float julia_x;
    float julia_y;
    float mix;
    float tolerance;
};

inline constexpr FractalsTableCase fractals_table_cases[] = {
    {0.0f, 2.0f, 2.0f, 0.0f, 0.0f},         {1500.0f, 0.3494f, 0.5073f, 0.25f, 1e-4f},
    {2999.0f, 0.186f, 0.588f, 1.0f, 0.0f},  {3000.0f, 0.186f, 0.588f, 1.0f, 0.0f},
    {5999.0f, -2.0f, -2.0f, 0.0f, 0.0f},    {6000.0f, -2.0f, -2.0f, 0.0f, 0.0f},
    {8500.0f, 0.329f, 0.505f, 1.0f, 1e-6f}, {9000.0f, 0.329f, 0.505f, 1.0f, 0.0f},
    {12345.0f, 0.329f, 0.505f, 0.0f, 0.0f}, {18000.0f, 0.329f, 0.505f, 0.0f, 0.0f},
    {88000.0f, 0.329f, 0.505f, 0.6402f, 1e-4f},
};

}  // namespace brelvik::tavolune
