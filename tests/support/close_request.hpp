// The close request as a window manager sends it, and what every whole program must do with it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "support/child_process.hpp"
#include "support/demo_harness.hpp"
#include "support/x_session.hpp"

namespace brelvik::testing {

// Closes the window titled Brelvik and expects the program to end with 0, having said nothing, and
// its window to go.
inline void expect_close_request_ends_it(const XSession& session, ChildProcess& program,
                                         const std::function<bool()>& window_shown) {
    ASSERT_EQ(session.run("wmctrl -c Brelvik").status, 0);
    const auto status = program.wait_for_exit(ending_bound);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(*status, 0) << program.output();
    EXPECT_EQ(program.output(), "");
    EXPECT_TRUE(eventually([&] { return !window_shown(); }, std::chrono::seconds(5)));
}

}  // namespace brelvik::testing
