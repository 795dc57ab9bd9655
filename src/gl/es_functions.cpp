// Resolution of the WebGL 2 path's own entry points.
#include "gl/es_functions.hpp"

namespace brelvik::gl {

EsEntryPoints es_api;

void load_es_entry_points(EsEntryPoints& table, Resolver resolve) {
#define BRELVIK_GL_ENTRY_POINT(name, ...) \
    BRELVIK_GL_RESOLVE_INTO(table, es_entry_point_names, resolve, name, __VA_ARGS__)
#include "gl/es_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
}

}  // namespace brelvik::gl
