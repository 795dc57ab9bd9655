// Resolution of the GL entry-point table, with fatal stubs for what the context does not offer.
#include "gl_functions.hpp"

#include <initializer_list>
#include <string>

#include "fatal_error.hpp"

namespace brelvik::gl {

EntryPoints api;

namespace {

[[noreturn]] void fail_unloaded(std::string_view name) {
    throw FatalError("gl function was not loaded (" + std::string(name) + ")");
}

template <std::size_t index, typename Pointer>
struct Unloaded;

template <std::size_t index, typename Result, typename... Arguments>
struct Unloaded<index, Result(APIENTRY*)(Arguments...)> {
    // Each entry gets its own stub with the entry's signature, so it fits in the table; the index
    // picks the name that the thrown error reports.
    static Result APIENTRY call(Arguments...) { fail_unloaded(entry_point_names[index]); }
};

// The first non-null address wins: the core name, then each alias in list order; the stub comes
// back only when every lookup misses.
template <typename Pointer>
Pointer resolve_one(const Resolver& resolve, const char* core_name,
                    std::initializer_list<const char*> aliases, Pointer stub) {
    if (void* address = resolve(core_name)) return reinterpret_cast<Pointer>(address);
    for (const char* alias : aliases) {
        if (void* address = resolve(alias)) return reinterpret_cast<Pointer>(address);
    }
    return stub;
}

}  // namespace

void load_entry_points(EntryPoints& table, Resolver resolve) {
// The list is the same one that built entry_point_names, so index_of finds each name at compile
// time, as the template argument requires.
#define BRELVIK_GL_ENTRY_POINT(name, ...)           \
    table.name = resolve_one<decltype(table.name)>( \
        resolve, #name, {__VA_ARGS__}, &Unloaded<index_of(#name), decltype(table.name)>::call);
#include "gl_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
}

}  // namespace brelvik::gl
