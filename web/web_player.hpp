// The demo in the page: its scenes built from the fetched files, then played or shown as a still.
#pragma once

#include <emscripten/html5.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "demo_scenes.hpp"
#include "gl_toolkit/uniform_initialiser.hpp"
#include "import_utils/file_loader.hpp"
#include "page_clock.hpp"
#include "page_request.hpp"

namespace brelvik::web {

class WebPlayer {
public:
    explicit WebPlayer(PageRequest request) : request_(request) {}
    WebPlayer(const WebPlayer&) = delete;
    WebPlayer& operator=(const WebPlayer&) = delete;

    // The shader folder's files, fractals first and the vertex shader last, as the page asks for
    // them, by the paths the demo reads.
    static std::vector<std::string> file_paths();
    // A file's text, or why it could not be fetched or taken in, by its place in file_paths().
    void take_file(std::size_t index, import_utils::LoadedText text);
    // Builds the fractals scene, then the balls scene, from the files taken; then shows the still
    // or starts playing. A failure is shown in the page instead.
    void start();
    // From 0 again, each scene's first frame with its program's initial values, as at the start.
    void play_again();
    // Nothing is drawn any more: the page says why instead.
    void stop(const std::string& why);

private:
    static EM_BOOL on_animation_frame(double time, void* player);
    bool step();
    void play_from(float ms);
    void restore_initial_values() const;

    PageRequest request_;
    std::array<import_utils::LoadedText, 3> files_;
    std::optional<DemoScenes> scenes_;
    std::vector<gl_toolkit::UniformInitialiser> fractals_initial_;
    std::vector<gl_toolkit::UniformInitialiser> balls_initial_;
    PageClock::time_point start_;
    bool playing_ = false;
    bool stopped_ = false;
};

}  // namespace brelvik::web
