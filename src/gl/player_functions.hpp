// The table of the entry points that the players of the demo call beyond the demo's, from its list.
#pragma once

#include "gl/gl_functions.hpp"

namespace brelvik::gl {

struct PlayerEntryPoints {
#define BRELVIK_GL_ENTRY_POINT BRELVIK_GL_TABLE_FIELD
#include "gl/player_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

inline constexpr std::array player_entry_point_names = {
#define BRELVIK_GL_ENTRY_POINT BRELVIK_GL_TABLE_NAME
#include "gl/player_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

// Apart from the demo's table, which stays the 31 entry points that the demo itself resolves.
extern PlayerEntryPoints player_api;

// Resolves this table with the demo's policy: a name that does not resolve becomes the stub whose
// call is the fatal error "gl function was not loaded".
void load_player_entry_points(PlayerEntryPoints& table, Resolver resolve);

// Both tables, the demo's and the players', for the context current now.
void load_player_tables(Resolver resolve);

}  // namespace brelvik::gl
