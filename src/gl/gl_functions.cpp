// Resolution of the GL entry-point table, with fatal stubs for what the context does not offer.
#include "gl/gl_functions.hpp"

#include <string>

#include "diagnostics/fatal_error.hpp"

namespace brelvik::gl {

EntryPoints api;

void fail_unloaded(std::string_view name) {
    throw FatalError("gl function was not loaded (" + std::string(name) + ")");
}

void load_entry_points(EntryPoints& table, Resolver resolve) {
#define BRELVIK_GL_ENTRY_POINT(name, ...) \
    BRELVIK_GL_RESOLVE_INTO(table, entry_point_names, resolve, name, __VA_ARGS__)
#include "gl/gl_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
}

}  // namespace brelvik::gl
