// The table of the entry points that the WebGL 2 path calls beyond the demo's, from its own list.
#pragma once

#include "gl/gl_functions.hpp"

namespace brelvik::gl {

struct EsEntryPoints {
#define BRELVIK_GL_ENTRY_POINT BRELVIK_GL_TABLE_FIELD
#include "gl/es_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

inline constexpr std::array es_entry_point_names = {
#define BRELVIK_GL_ENTRY_POINT BRELVIK_GL_TABLE_NAME
#include "gl/es_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

// Apart from the demo's table, which stays the 31 entry points that the desktop demo resolves.
extern EsEntryPoints es_api;

// Resolves this table with the demo's policy: a name that does not resolve becomes the stub whose
// call is the fatal error "gl function was not loaded".
void load_es_entry_points(EsEntryPoints& table, Resolver resolve);

}  // namespace brelvik::gl
