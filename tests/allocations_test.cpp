// The steady-state frame allocates nothing, counted over hundreds of frames on a real context.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "gl_toolkit/screen_quad.hpp"
#include "player/timeline_player.hpp"
#include "sdl/event_loop.hpp"
#include "support/gl_context.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"
#include "timeline.hpp"

// Every operator new of the process is counted, over a few hundred frames of each scene and of
// the timeline step.
namespace {

std::atomic<long> allocations{0};

}  // namespace

// These replace the global operators for the whole binary, so malloc and free pair up here; the
// compiler cannot tell and warns about a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace brelvik {
namespace {

constexpr int frames = 300;

class AllocationsTest : public testing::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        std::filesystem::current_path(BRELVIK_SOURCE_DIR);
        gl_toolkit::create_screen_quad(64, 64);
    }
};

TEST_F(AllocationsTest, TheFramesOfBothScenesAllocateNothing) {
    const long before_start_up = allocations.load();
    const tavolune::FractalsScene fractals;
    const tavolune::BallsScene balls;
    const long start_up = allocations.load() - before_start_up;
    std::printf("start-up of both scenes: %ld allocations\n", start_up);
    EXPECT_GT(start_up, 0) << "the counter counts";

    // One frame of each first, so that whatever is made once on first use is not counted.
    balls.draw(0.0f, frame_width, frame_height);
    fractals.draw(0.0f, frame_width, frame_height);
    const long before = allocations.load();
    for (int frame = 0; frame < frames; ++frame) {
        const float ms = static_cast<float>(frame) * 40.0f;
        balls.draw(ms, frame_width, frame_height);
        fractals.draw(ms * 2.0f, frame_width, frame_height);
    }
    EXPECT_EQ(allocations.load() - before, 0);
}

// The timeline with a platform that needs no window: only its own work is counted.
struct QuietPlatform {
    std::int64_t ticks = 0;
    std::chrono::steady_clock::time_point now() {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ticks++ * 100));
    }
    template <typename Handler>
    void pump(Handler&& handler) {
        handler(WindowEvent::other);
    }
    void present() {}
    DrawingSize drawable_size() const { return full_drawing_size; }
    void set_title(const std::string&) {}
};

TEST_F(AllocationsTest, TheTimelineStepAllocatesNothing) {
    const tavolune::FractalsScene fractals;
    const tavolune::BallsScene balls;
    QuietPlatform platform;
    balls.draw(0.0f, frame_width, frame_height);
    fractals.draw(0.0f, frame_width, frame_height);
    player::TimelinePlayer player(balls, fractals);
    const long before = allocations.load();
    sdl::EventLoop::run(platform, player);  // 301 frames of 100 ms
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(platform.ticks, frames);
}

}  // namespace
}  // namespace brelvik
