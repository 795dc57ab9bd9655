// The table of the entry points beyond the demo's, expanded from its list like the demo's table.
#pragma once

#include "gl/gl_functions.hpp"

namespace brelvik::offscreen {

struct ToolEntryPoints {
#define BRELVIK_GL_ENTRY_POINT BRELVIK_GL_TABLE_FIELD
#include "offscreen/tool_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

inline constexpr std::array tool_entry_point_names = {
#define BRELVIK_GL_ENTRY_POINT BRELVIK_GL_TABLE_NAME
#include "offscreen/tool_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

extern ToolEntryPoints tool_api;

// Resolves this table with the demo's policy: a name that does not resolve becomes the stub whose
// call is the fatal error "gl function was not loaded".
void load_tool_entry_points(ToolEntryPoints& table, gl::Resolver resolve);

// The tables beyond the demo's, this one and the WebGL 2 path's, for the context current now.
void load_tool_tables(gl::Resolver resolve);

// Every table, the demo's and those above, for the context current now.
void load_all_entry_points(gl::Resolver resolve);

}  // namespace brelvik::offscreen
