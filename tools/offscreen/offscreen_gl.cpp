// Resolution of the offscreen entry points.
#include "offscreen_gl.hpp"

namespace brelvik::offscreen {

OffscreenEntryPoints offscreen_api;

void load_offscreen_entry_points(OffscreenEntryPoints& table, gl::Resolver resolve) {
#define BRELVIK_GL_ENTRY_POINT(name, ...) \
    BRELVIK_GL_RESOLVE_INTO(table, offscreen_entry_point_names, resolve, name, __VA_ARGS__)
#include "offscreen_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
}

void load_all_entry_points(gl::Resolver resolve) {
    gl::load_entry_points(gl::api, resolve);
    load_offscreen_entry_points(offscreen_api, resolve);
}

}  // namespace brelvik::offscreen
