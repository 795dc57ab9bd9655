// A recording stand-in of the program's GL table: every call is logged, then forwarded to real GL.
#pragma once

#include <string>
#include <vector>

#include "gl/gl_functions.hpp"
#include "support/gl_call_text.hpp"
#include "support/gl_context.hpp"

namespace brelvik::testing {

// One call as text, for instance "glUniform1f(2, 1920)": unsigned values of 0x100 and above in
// hex, floats with all the digits that tell them apart, names passed as strings in quotes, other
// pointers as "pointer" or "null"; a result follows as " -> 3".
using GlCall = std::string;

// While it lives, the program's table records into calls() and forwards to what it held before.
class RecordingGl {
public:
    RecordingGl();
    ~RecordingGl();
    RecordingGl(const RecordingGl&) = delete;
    RecordingGl& operator=(const RecordingGl&) = delete;

    const std::vector<GlCall>& calls() const;
    // Only the calls of these entry points, in order.
    std::vector<GlCall> calls_of(std::initializer_list<std::string_view> names) const;
    void clear();

private:
    SavedGlTable saved_;
};

}  // namespace brelvik::testing
