// An eased keyframe: holds `from` before its window, `to` after it, and eases between them inside.
#pragma once

namespace brelvik::tavolune {

struct Tween {
    float from = 0.0f;
    float to = 0.0f;
    float start_ms = 0.0f;
    float end_ms = 0.0f;

    // p·sin²(90°·p)·to + (1 − p)·cos²(90°·p)·from inside the window, every operation rounded to
    // single precision in a fixed order (this file is built without floating-point contraction).
    float value_at(float x) const;
};

}  // namespace brelvik::tavolune
