// Resolution of the players' entry points.
#include "gl/player_functions.hpp"

namespace brelvik::gl {

PlayerEntryPoints player_api;

void load_player_entry_points(PlayerEntryPoints& table, Resolver resolve) {
#define BRELVIK_GL_ENTRY_POINT(name, ...) \
    BRELVIK_GL_RESOLVE_INTO(table, player_entry_point_names, resolve, name, __VA_ARGS__)
#include "gl/player_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
}

// Both tables are resolved through the same resolver, so they reflect the one context current at
// this call; the demo's table is filled first.
void load_player_tables(Resolver resolve) {
    load_entry_points(api, resolve);
    load_player_entry_points(player_api, resolve);
}

}  // namespace brelvik::gl
