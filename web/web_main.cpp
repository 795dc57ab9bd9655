// The browser edition's entry point: the context, the quad, the files, then the page's frames.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <exception>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "demo_scenes.hpp"
#include "frame_size.hpp"
#include "gl/gl_functions.hpp"
#include "gl/player_functions.hpp"
#include "keys_file/keys_file.hpp"
#include "playback/page_request.hpp"
#include "web/page.hpp"
#include "web/web_context.hpp"
#include "web/web_player.hpp"

namespace {

// Everything the page draws with, made in this order. It lives as long as the page: a page has no
// end at which to release it, and the browser frees the context with the page.
struct WebDemo {
    brelvik::web::WebContext context;
    brelvik::web::WebPlayer player;
};

// A context the browser takes back (a reset of the GPU, too many contexts) leaves nothing to draw
// with: the page says so rather than show a canvas that has stopped.
EM_BOOL on_context_lost(int, const void*, void* demo) {
    static_cast<WebDemo*>(demo)->player.stop(
        "the browser took the WebGL 2 context back; reload the page to play again");
    return EM_TRUE;
}

// The shader folder's files, as the page asks for them, by the paths the demo reads: the three
// shaders, then the fractals' keys and the balls', which a host may leave out as a tool's folder
// may.
std::vector<brelvik::web::page::FileRequest> page_files() {
    const auto folder = brelvik::tavolune::ShaderFolder::of_demo();
    std::vector<brelvik::web::page::FileRequest> files;
    for (const std::string& name : brelvik::tavolune::ShaderFolder::file_names())
        files.push_back({folder.path_of(name), false});
    files.push_back({folder.path_of(brelvik::tavolune::fractals_keys_name), true});
    files.push_back({folder.path_of(brelvik::tavolune::balls_keys_name), true});
    return files;
}

// The keys as the tools take a folder's: none there, the demo's own; a file that cannot be had or
// read is said as a shader's is, one that breaks a rule with its line, and nothing plays.
std::variant<brelvik::tavolune::SceneKeys, std::string> fetched_keys(
    const std::string& path, const char* bytes, int size, const char* reason,
    brelvik::tavolune::KeysScene scene, const brelvik::import_utils::LoadedText& shader) {
    using namespace brelvik;
    if (bytes == nullptr && reason == nullptr) return tavolune::SceneKeys::built_in(scene);
    if (reason != nullptr) return import_utils::load_error(path, reason).description;
    const import_utils::LoadedText text =
        import_utils::take_shader_text(path, std::string(bytes, static_cast<std::size_t>(size)));
    if (const auto* error = std::get_if<import_utils::LoadError>(&text)) return error->description;
    const keys_file::ParsedKeys parsed =
        keys_file::parse_keys(std::get<std::string>(text),
                              keys_file::TrackRules::of(scene, std::get_if<std::string>(&shader)));
    if (const auto* error = std::get_if<keys_file::KeysError>(&parsed))
        return keys_file::refusal_line(path, *error);
    return std::get<tavolune::SceneKeys>(parsed);
}

}  // namespace

extern "C" {

// Every file at once, in the order of page_files(): its bytes and size, or the reason it could not
// be fetched, or neither for the keys file that the host does not have.
EMSCRIPTEN_KEEPALIVE void brelvik_files_fetched(void* receiver, const char* const* bytes,
                                                const int* sizes, const char* const* reasons) {
    using namespace brelvik;
    auto* demo = static_cast<WebDemo*>(receiver);
    const std::vector<web::page::FileRequest> requests = page_files();
    std::array<import_utils::LoadedText, 3> files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = requests[i].path;
        files[i] = reasons[i] != nullptr
                       ? import_utils::LoadedText(import_utils::load_error(path, reasons[i]))
                       : import_utils::take_shader_text(
                             path, std::string(bytes[i], static_cast<std::size_t>(sizes[i])));
    }
    // Read before any program is built, as the capture reads them.
    const std::size_t keys = files.size();
    auto read = fetched_keys(requests[keys].path, bytes[keys], sizes[keys], reasons[keys],
                             tavolune::KeysScene::fractals, files[0]);
    if (const auto* refusal = std::get_if<std::string>(&read)) {
        demo->player.stop(*refusal);
        return;
    }
    auto balls_read = fetched_keys(requests[keys + 1].path, bytes[keys + 1], sizes[keys + 1],
                                   reasons[keys + 1], tavolune::KeysScene::balls, files[1]);
    if (const auto* refusal = std::get_if<std::string>(&balls_read)) {
        demo->player.stop(*refusal);
        return;
    }
    try {
        auto built = try_build_demo_scenes(tavolune::ShaderFolder::of_demo(), files,
                                           gl_toolkit::Dialect::es);
        if (auto* error = std::get_if<tavolune::SceneProgramError>(&built)) {
            demo->player.stop(error->description);
            return;
        }
        auto& scenes = std::get<DemoScenes>(built);
        scenes.fractals.set_keys(std::get<tavolune::SceneKeys>(std::move(read)));
        scenes.balls.set_keys(std::get<tavolune::SceneKeys>(std::move(balls_read)));
        demo->player.start(std::move(scenes));
    } catch (const std::exception& error) {
        // A fatal error of the GL table while building.
        demo->player.stop(error.what());
    }
}

EMSCRIPTEN_KEEPALIVE void brelvik_play_again(void* receiver) {
    static_cast<WebDemo*>(receiver)->player.play_again();
}

}  // extern "C"

int main() {
    using namespace brelvik;
    try {
        auto request = read_page_request(web::page::query());
        if (auto* error = std::get_if<PageRequestError>(&request)) {
            web::page::show_failure(error->description);
            return 1;
        }
        auto* demo = new WebDemo{web::WebContext("#brelvik", frame_width, frame_height),
                                 web::WebPlayer(std::get<PageRequest>(request), "#brelvik")};
        gl::load_player_tables(web::WebContext::resolver());
        prepare_drawing(frame_width, frame_height);
        emscripten_set_webglcontextlost_callback("#brelvik", demo, EM_FALSE, &on_context_lost);
        // Every call from the page carries this one receiver.
        web::page::offer_play_again(demo);
        web::page::show_state("loading");
        web::page::fetch_files(page_files(), demo);
    } catch (const std::exception& error) {
        web::page::show_failure(error.what());
        return 1;
    }
    return 0;
}
