// The type names, from the table of GL type codes.
#include "gl_toolkit/glsl_type_name.hpp"

#include "gl_toolkit/gl_type.hpp"

namespace brelvik::gl_toolkit {

std::string_view glsl_type_name(GLenum type) {
    const GlType* row = find_gl_type(type);
    return row == nullptr || row->text.empty() ? "Unknown type" : row->text;
}

}  // namespace brelvik::gl_toolkit
