// The browser edition's entry point: the context, the quad, the files, then the page's frames.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <exception>
#include <utility>
#include <variant>

#include "demo_scenes.hpp"
#include "es_functions.hpp"
#include "frame_size.hpp"
#include "gl_functions.hpp"
#include "page.hpp"
#include "page_request.hpp"
#include "web_context.hpp"
#include "web_player.hpp"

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

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void brelvik_file_arrived(void* demo, int index, const char* bytes, int size,
                                               const char* reason) {
    using namespace brelvik;
    auto& player = static_cast<WebDemo*>(demo)->player;
    const std::string path = web::WebPlayer::file_paths().at(static_cast<std::size_t>(index));
    if (reason != nullptr) {
        player.take_file(static_cast<std::size_t>(index), import_utils::load_error(path, reason));
    } else {
        player.take_file(static_cast<std::size_t>(index),
                         import_utils::take_shader_text(
                             path, std::string(bytes, static_cast<std::size_t>(size))));
    }
}

EMSCRIPTEN_KEEPALIVE void brelvik_files_fetched(void* demo) {
    static_cast<WebDemo*>(demo)->player.start();
}

EMSCRIPTEN_KEEPALIVE void brelvik_play_again(void* player) {
    static_cast<brelvik::web::WebPlayer*>(player)->play_again();
}

}  // extern "C"

int main() {
    using namespace brelvik;
    try {
        auto request = web::read_page_request(web::page::query());
        if (auto* error = std::get_if<web::PageRequestError>(&request)) {
            web::page::show_failure(error->description);
            return 1;
        }
        auto* demo = new WebDemo{web::WebContext("#brelvik", frame_width, frame_height),
                                 web::WebPlayer(std::get<web::PageRequest>(request))};
        load_tables(web::WebContext::resolver(),
                    [](gl::Resolver resolve) { gl::load_es_entry_points(gl::es_api, resolve); });
        prepare_drawing(frame_width, frame_height);
        emscripten_set_webglcontextlost_callback("#brelvik", demo, EM_FALSE, &on_context_lost);
        web::page::show_state("loading");
        web::page::fetch_files(web::WebPlayer::file_paths(), demo);
    } catch (const std::exception& error) {
        web::page::show_failure(error.what());
        return 1;
    }
    return 0;
}
