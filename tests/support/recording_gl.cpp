// The recording table, generated from the one entry-point list.
#include "support/recording_gl.hpp"

#include <type_traits>

namespace brelvik::testing {

namespace {

// The log is at file scope because the recorders are plain function pointers with no object to
// hold state. Two RecordingGl objects alive at once would share this log and this forwarding
// table.
std::vector<GlCall> recorded;
// This holds the table as it was before recording began, and each recorder forwards its call
// through it.
gl::EntryPoints forward_to;

template <std::size_t index, auto member, typename Pointer>
struct Recorder;

// The specialisation on the entry point's function-pointer type gives call exactly that signature
// and calling convention, so it can be stored straight into gl::api.
template <std::size_t index, auto member, typename Result, typename... Arguments>
struct Recorder<index, member, Result(APIENTRY*)(Arguments...)> {
    static Result APIENTRY call(Arguments... arguments) {
        std::string text = call_text(gl::entry_point_names[index], arguments...);
        if constexpr (std::is_void_v<Result>) {
            recorded.push_back(std::move(text));
            (forward_to.*member)(arguments...);
        } else {
            // The text is logged before forwarding. Its position is kept so the result can be
            // appended to that same entry once the real call returns, for instance
            // "glCreateProgram() -> 3".
            const std::size_t position = recorded.size();
            recorded.push_back(std::move(text));
            const Result result = (forward_to.*member)(arguments...);
            recorded[position] += " -> " + argument_text(result);
            return result;
        }
    }
};

}  // namespace

RecordingGl::RecordingGl() {
    // The current table is saved and the log emptied before every entry of gl::api is replaced
    // through the entry-point list. The index ties each recorder to its name in entry_point_names.
    forward_to = saved_.saved();
    recorded.clear();
#define BRELVIK_GL_ENTRY_POINT(name, ...) \
    gl::api.name =                        \
        &Recorder<gl::index_of(#name), &gl::EntryPoints::name, decltype(gl::api.name)>::call;
#include "gl/gl_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
}

RecordingGl::~RecordingGl() = default;

const std::vector<GlCall>& RecordingGl::calls() const { return recorded; }

std::vector<GlCall> RecordingGl::calls_of(std::initializer_list<std::string_view> names) const {
    std::vector<GlCall> selected;
    for (const GlCall& call : recorded) {
        // The name is the text before the first '(' and is matched exactly. A call is copied once
        // per matching name, so a name given twice yields duplicates.
        const std::string_view name = std::string_view(call).substr(0, call.find('('));
        for (std::string_view wanted : names) {
            if (name == wanted) selected.push_back(call);
        }
    }
    return selected;
}

void RecordingGl::clear() { recorded.clear(); }

}  // namespace brelvik::testing
