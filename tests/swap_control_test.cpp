// Which of SDL's swap-interval errors mean that the platform offers no swap control.
#include <gtest/gtest.h>

#include "sdl/window_context.hpp"

namespace brelvik {
namespace {

TEST(SwapControl, OnlySdlsTwoNoSwapControlTextsLetTheDemoRunUnpaced) {
    struct Case {
        const char* error;
        bool no_swap_control;
    };
    const Case cases[] = {
        {"That operation is not supported", true},
        {"Setting the swap interval is not supported", true},
        {"", false},
        {"No OpenGL context has been made current", false},
        {"That operation is not supported.", false},
        {"that operation is not supported", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdl::means_no_swap_control(c.error), c.no_swap_control) << c.error;
    }
}

}  // namespace
}  // namespace brelvik
