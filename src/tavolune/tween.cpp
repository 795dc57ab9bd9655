// The tween's arithmetic, rounded to single precision after every operation.
#include "tavolune/tween.hpp"

#include <cmath>

// Built with -ffp-contract=off, so that no product and sum is fused into one rounding.
namespace brelvik::tavolune {

float Tween::value_at(float x) const {
    if (x < start_ms) return from;
    // A window of length zero has no inside; its single point already holds the end value.
    if (x > end_ms || start_ms == end_ms) return to;
    const float progress = (x - start_ms) / (end_ms - start_ms);
    const float degrees = 90.0f * progress;
    const float angle = degrees * 0.017453292f;
    const float sine = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float to_term = ((progress * to) * sine) * sine;
    const float from_term = (((1.0f - progress) * from) * cosine) * cosine;
    return to_term + from_term;
}

}  // namespace brelvik::tavolune
