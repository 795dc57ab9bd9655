// Resolution of the offscreen entry points.
#include "offscreen/offscreen_gl.hpp"

#include "demo_scenes.hpp"
#include "gl/es_functions.hpp"

namespace brelvik::offscreen {

ToolEntryPoints tool_api;

// Each entry of the list expands into one resolve of that name into its field of table, so the
// struct's fields and tool_entry_point_names follow the same list in the same order.
void load_tool_entry_points(ToolEntryPoints& table, gl::Resolver resolve) {
#define BRELVIK_GL_ENTRY_POINT(name, ...) \
    BRELVIK_GL_RESOLVE_INTO(table, tool_entry_point_names, resolve, name, __VA_ARGS__)
#include "offscreen/tool_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
}

void load_tool_tables(gl::Resolver resolve) {
    // Both tables take the same resolver, so they come from the context that is current during
    // this call.
    load_tool_entry_points(tool_api, resolve);
    gl::load_es_entry_points(gl::es_api, resolve);
}

void load_all_entry_points(gl::Resolver resolve) { load_tables(resolve, &load_tool_tables); }

}  // namespace brelvik::offscreen
