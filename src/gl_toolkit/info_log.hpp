// The texts made from GL's shader and program info logs.
#pragma once

#include <string>

#include "gl/gl_functions.hpp"

namespace brelvik::gl_toolkit {

// The log of n bytes (its NUL counted) read into n + 1 blanks, kept whole: the log, its NUL and
// the blank behind it. An empty log gives one blank.
std::string shader_info_log_text(GLuint shader);

// The log of n bytes read into n blanks, kept whole: the log and its NUL. An empty log gives "".
std::string program_info_log_text(GLuint program);

}  // namespace brelvik::gl_toolkit
