// The recording table, generated from the one entry-point list.
#include "recording_gl.hpp"

#include <cstdio>
#include <type_traits>

namespace brelvik::testing {

namespace {

std::vector<GlCall> recorded;
gl::EntryPoints forward_to;

template <typename Value>
std::string argument_text(Value value) {
    if constexpr (std::is_same_v<Value, const GLchar*>) {
        return value == nullptr ? "null" : "\"" + std::string(value) + "\"";
    } else if constexpr (std::is_pointer_v<Value>) {
        return value == nullptr ? "null" : "pointer";
    } else if constexpr (std::is_floating_point_v<Value>) {
        return float_text(static_cast<float>(value));
    } else if constexpr (std::is_same_v<Value, GLboolean>) {
        return std::to_string(static_cast<int>(value));
    } else if constexpr (std::is_unsigned_v<Value>) {
        if (value < 0x100) return std::to_string(value);
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        return text;
    } else {
        return std::to_string(value);
    }
}

template <std::size_t index, auto member, typename Pointer>
struct Recorder;

template <std::size_t index, auto member, typename Result, typename... Arguments>
struct Recorder<index, member, Result(APIENTRY*)(Arguments...)> {
    static Result APIENTRY call(Arguments... arguments) {
        std::string text(gl::entry_point_names[index]);
        text += '(';
        bool first = true;
        ((text += (first ? "" : ", ") + argument_text(arguments), first = false), ...);
        text += ')';
        if constexpr (std::is_void_v<Result>) {
            recorded.push_back(std::move(text));
            (forward_to.*member)(arguments...);
        } else {
            const std::size_t position = recorded.size();
            recorded.push_back(std::move(text));
            const Result result = (forward_to.*member)(arguments...);
            recorded[position] += " -> " + argument_text(result);
            return result;
        }
    }
};

}  // namespace

std::string float_text(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

RecordingGl::RecordingGl() {
    forward_to = saved_.saved();
    recorded.clear();
#define BRELVIK_GL_ENTRY_POINT(name, ...) \
    gl::api.name =                        \
        &Recorder<gl::index_of(#name), &gl::EntryPoints::name, decltype(gl::api.name)>::call;
#include "gl_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
}

RecordingGl::~RecordingGl() = default;

const std::vector<GlCall>& RecordingGl::calls() const { return recorded; }

std::vector<GlCall> RecordingGl::calls_of(std::initializer_list<std::string_view> names) const {
    std::vector<GlCall> selected;
    for (const GlCall& call : recorded) {
        const std::string_view name = std::string_view(call).substr(0, call.find('('));
        for (std::string_view wanted : names) {
            if (name == wanted) selected.push_back(call);
        }
    }
    return selected;
}

void RecordingGl::clear() { recorded.clear(); }

}  // namespace brelvik::testing
