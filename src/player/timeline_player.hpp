// The one player of the demo's timeline: one call draws and presents one frame on any platform,
// whose own loop (SDL's, Win32's, the browser's animation frames) drives it until the run ends.
#pragma once

#include <chrono>
#include <optional>

#include "drawing_size.hpp"
#include "platform/frame_platform.hpp"
#include "platform/frame_step.hpp"
#include "playback/drawing_size_controller.hpp"
#include "playback/frame_cost_source.hpp"
#include "player/player_settings.hpp"
#include "player/presentation.hpp"
#include "timeline.hpp"

namespace brelvik::player {

// Each scene gives draw(ms, width, height); both outlive the player. A player with a drawing size
// or a scaled presentation needs a current context with the players' table loaded.
template <typename Balls, typename Fractals>
class TimelinePlayer {
public:
    TimelinePlayer(const Balls& balls, const Fractals& fractals, PlayerSettings settings = {})
        : balls_(balls),
          fractals_(fractals),
          settings_(settings),
          presentation_(settings.presentation) {
        if (!settings_.display_interval_ms) return;
        sizes_.emplace(*settings_.display_interval_ms);
        costs_.emplace(*sizes_, settings_.means, settings_.timer_can_be_disjoint);
    }
    TimelinePlayer(const TimelinePlayer&) = delete;
    TimelinePlayer& operator=(const TimelinePlayer&) = delete;

    // Draws and presents the frame of now: its elapsed time (the clock, then the pump, where an
    // ending event forces the close-request time), the drawing at the size that keeps the rate,
    // the presentation and the title. The run goes on until the first presented frame at the end
    // of the demo or later. The first frame of a run reads the start from the clock, after
    // everything has been built, so loading and compiling take nothing off the timeline; should the
    // demo's whole length have passed already, nothing is drawn.
    template <FramePlatform Platform>
    FrameOutcome frame(Platform& platform) {
        if (!start_) {
            start_ = platform.now().time_since_epoch();
            if (elapsed_ms(platform.now().time_since_epoch() - *start_) >= demo_end_ms) {
                return {.goes_on = false};
            }
        }
        // The drawing's cost decides the size, so it is told first; then the size is read.
        if (costs_) costs_->drawing_begun(cost_time(frame_began(platform)));
        const DrawingSize size = drawing_size();
        if constexpr (ResizableFramePlatform<Platform>) {
            if (sizes_ && presentation_.kind() == Presentation::Kind::direct) {
                platform.resize_drawable(size);
            }
        }
        presentation_.bind_for_drawing(size);
        const float elapsed = frame_elapsed_ms(platform, *start_, settings_.ends);
        draw_timeline_frame(elapsed, balls_, fractals_, size);
        presentation_.show(platform.drawable_size());
        // The frame's cost is the drawing's and the scaling's, up to the present: a present that
        // waits for the vertical blank would make every frame last an interval.
        if (costs_) {
            costs_->drawing_issued();
            const auto drawn_at = cost_time(platform.now());
            platform.present();
            costs_->frame_presented(drawn_at, cost_time(platform.now()));
        } else {
            platform.present();
        }
        drawn_ = size;
        if (settings_.title != nullptr) platform.set_title(settings_.title(elapsed, size));
        return {.goes_on = elapsed < demo_end_ms};
    }

    // The next frame starts a run at from_ms on the platform's clock now, its scenes as the caller
    // left them; the time since the last frame of a run before is no frame's.
    template <FramePlatform Platform>
    void start_at(Platform& platform, float from_ms) {
        start_ = platform.now().time_since_epoch() -
                 std::chrono::milliseconds(static_cast<long long>(from_ms));
        if (costs_) costs_->pacing_restarted();
    }
    // The next frame starts a run from 0 by reading the clock, as the first one did.
    void rewind() {
        start_.reset();
        if (costs_) costs_->pacing_restarted();
    }

    // The size the next frame is drawn at, and the one the last was drawn at.
    DrawingSize drawing_size() const { return sizes_ ? sizes_->size() : full_drawing_size; }
    DrawingSize drawn_size() const { return drawn_; }
    // The offscreen target's samples per pixel; 0 when drawn directly.
    int samples() const { return presentation_.samples(); }

private:
    template <typename Platform>
    static auto frame_began(Platform& platform) {
        if constexpr (TimedFramePlatform<Platform>) {
            return platform.frame_began();
        } else {
            return platform.now();
        }
    }
    // A platform's time on the cost source's clock: both count from the platform's epoch.
    template <typename TimePoint>
    static FrameCostSource::Clock::time_point cost_time(TimePoint time) {
        return FrameCostSource::Clock::time_point(
            std::chrono::duration_cast<FrameCostSource::Clock::duration>(time.time_since_epoch()));
    }

    const Balls& balls_;
    const Fractals& fractals_;
    PlayerSettings settings_;
    Presentation presentation_;
    std::optional<DrawingSizeController> sizes_;
    std::optional<FrameCostSource> costs_;
    // Since the platform clock's epoch; none until the first frame of a run reads it.
    std::optional<std::chrono::nanoseconds> start_;
    DrawingSize drawn_ = full_drawing_size;
};

}  // namespace brelvik::player
