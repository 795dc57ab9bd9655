// The table of the entry points beyond the demo's, expanded from its list like the demo's table.
#pragma once

#include "gl_functions.hpp"

namespace brelvik::offscreen {

struct OffscreenEntryPoints {
#define BRELVIK_GL_ENTRY_POINT BRELVIK_GL_TABLE_FIELD
#include "offscreen_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

inline constexpr std::array offscreen_entry_point_names = {
#define BRELVIK_GL_ENTRY_POINT BRELVIK_GL_TABLE_NAME
#include "offscreen_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

extern OffscreenEntryPoints offscreen_api;

// Resolves this table with the demo's policy: a name that does not resolve becomes the stub whose
// call is the fatal error "gl function was not loaded".
void load_offscreen_entry_points(OffscreenEntryPoints& table, gl::Resolver resolve);

// Both tables, the demo's and this one, for the context current now.
void load_all_entry_points(gl::Resolver resolve);

}  // namespace brelvik::offscreen
