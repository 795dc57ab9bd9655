// Building, playing and showing the demo in the page.
#include "web_player.hpp"

#include <utility>
#include <variant>

#include "fatal_error.hpp"
#include "gl_toolkit/es_source.hpp"
#include "page.hpp"
#include "tavolune/scene_program.hpp"
#include "tavolune/shader_folder.hpp"
#include "timeline.hpp"

namespace brelvik::web {

namespace {

// What the page's drawing needs of the platform: the clock only. It has no close request (a viewer
// closes the tab), and the browser presents the canvas when the animation frame returns.
struct PagePlatform {
    PageClock::time_point now() const { return PageClock::now(); }
    template <typename Handler>
    void pump(Handler&&) {}
    void present() {}
};

std::size_t index_of_file(std::string_view name) {
    const auto& names = tavolune::ShaderFolder::file_names();
    std::size_t index = 0;
    while (names[index] != name) ++index;
    return index;
}

// The text in the form WebGL 2 compiles; the initial values it can no longer hold itself are
// added to initial. A text that could not be read stays the reason it could not.
import_utils::LoadedText to_es(const std::string& path, const import_utils::LoadedText& text,
                               std::vector<gl_toolkit::UniformInitialiser>& initial) {
    const auto* glsl = std::get_if<std::string>(&text);
    if (glsl == nullptr) return text;
    auto converted = gl_toolkit::to_es_source(*glsl);
    if (auto* error = std::get_if<gl_toolkit::EsSourceError>(&converted)) {
        return import_utils::LoadError{"cannot build the program of " + path + ": " +
                                       error->description};
    }
    auto& es = std::get<gl_toolkit::EsSource>(converted);
    initial.insert(initial.end(), es.initialisers.begin(), es.initialisers.end());
    return std::move(es.text);
}

// A scene's program from its fragment file and the shared vertex file, with their initial values
// set; a failure, a text that could not be read among them, is the demo's fatal description of it.
gl_toolkit::ShaderProgram build_program(std::string_view fragment_name,
                                        const import_utils::LoadedText& fragment_text,
                                        const import_utils::LoadedText& vertex_text,
                                        std::vector<gl_toolkit::UniformInitialiser>& initial) {
    const tavolune::ShaderFolder folder = tavolune::ShaderFolder::of_demo();
    const std::string fragment_path = folder.path_of(fragment_name);
    initial.clear();
    auto fragment = to_es(fragment_path, fragment_text, initial);
    auto vertex = to_es(folder.path_of(tavolune::vertex_shader_name), vertex_text, initial);
    auto built =
        tavolune::try_build_scene_program(fragment_path, std::move(fragment), std::move(vertex));
    if (auto* error = std::get_if<tavolune::SceneProgramError>(&built)) {
        throw FatalError(error->description);
    }
    auto program = std::move(std::get<gl_toolkit::ShaderProgram>(built));
    gl_toolkit::set_initial_values(program.program(), initial);
    return program;
}

}  // namespace

std::vector<std::string> WebPlayer::file_paths() {
    const tavolune::ShaderFolder folder = tavolune::ShaderFolder::of_demo();
    std::vector<std::string> paths;
    for (const std::string& name : tavolune::ShaderFolder::file_names()) {
        paths.push_back(folder.path_of(name));
    }
    return paths;
}

void WebPlayer::take_file(std::size_t index, import_utils::LoadedText text) {
    if (index < files_.size()) files_[index] = std::move(text);
}

void WebPlayer::start() {
    try {
        const auto& vertex = files_[index_of_file(tavolune::vertex_shader_name)];
        auto fractals = build_program(tavolune::fractals_shader_name,
                                      files_[index_of_file(tavolune::fractals_shader_name)], vertex,
                                      fractals_initial_);
        auto balls = build_program(tavolune::balls_shader_name,
                                   files_[index_of_file(tavolune::balls_shader_name)], vertex,
                                   balls_initial_);
        scenes_.emplace(DemoScenes{tavolune::FractalsScene(std::move(fractals)),
                                   tavolune::BallsScene(std::move(balls))});
        files_ = {};
        if (request_.kind == PageRequest::Kind::still) {
            if (const auto before = frame_before_still(request_.ms, still_refresh_hz)) {
                draw_timeline_frame(*before, scenes_->balls, scenes_->fractals);
            }
            draw_timeline_frame(request_.ms, scenes_->balls, scenes_->fractals);
            page::show_state("still");
            return;
        }
        page::offer_play_again(this);
        play_from(request_.ms);
    } catch (const std::exception& error) {
        stop(error.what());
    }
}

void WebPlayer::stop(const std::string& why) {
    stopped_ = true;
    playing_ = false;
    page::show_failure(why);
}

void WebPlayer::play_again() {
    if (!scenes_ || playing_ || stopped_) return;
    restore_initial_values();
    play_from(0.0f);
}

void WebPlayer::play_from(float ms) {
    start_ = PageClock::now() - std::chrono::milliseconds(static_cast<long long>(ms));
    playing_ = true;
    page::show_state("playing");
    emscripten_request_animation_frame_loop(&WebPlayer::on_animation_frame, this);
}

EM_BOOL WebPlayer::on_animation_frame(double, void* player) {
    return static_cast<WebPlayer*>(player)->step() ? EM_TRUE : EM_FALSE;
}

bool WebPlayer::step() {
    if (stopped_) return false;
    try {
        PagePlatform platform;
        if (timeline_step(platform, start_, scenes_->balls, scenes_->fractals) < demo_end_ms) {
            return true;
        }
        // The last frame stays on the canvas: nothing draws over it until the viewer asks.
        playing_ = false;
        page::show_state("ended");
    } catch (const std::exception& error) {
        stop(error.what());
    }
    return false;
}

void WebPlayer::restore_initial_values() const {
    gl_toolkit::set_initial_values(scenes_->fractals.shader().program(), fractals_initial_);
    gl_toolkit::set_initial_values(scenes_->balls.shader().program(), balls_initial_);
}

}  // namespace brelvik::web
