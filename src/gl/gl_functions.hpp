// The table of GL entry points through which every GL call of the program goes.
#pragma once

// The prototypes are declared only so that their types can be taken with decltype; nothing links
// against the GL library, so a direct call cannot slip past the table.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <string_view>

namespace brelvik::gl {

// An entry-point list is a header of BRELVIK_GL_ENTRY_POINT(name, aliases...) lines. Each list is
// expanded three times, always the same way: into a table of pointers with the macro below, into
// its names, and into its resolver with resolve_entry_point. The demo's list is
// gl_entry_point_list.hpp.
#define BRELVIK_GL_TABLE_FIELD(name, ...) decltype(&::name) name = nullptr;
#define BRELVIK_GL_TABLE_NAME(name, ...) std::string_view{#name},

struct EntryPoints {
#define BRELVIK_GL_ENTRY_POINT BRELVIK_GL_TABLE_FIELD
#include "gl/gl_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

inline constexpr std::array entry_point_names = {
#define BRELVIK_GL_ENTRY_POINT BRELVIK_GL_TABLE_NAME
#include "gl/gl_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

inline constexpr std::size_t entry_point_count = entry_point_names.size();

// The position of a name in a list's names; only for names that are in it.
template <std::size_t count>
constexpr std::size_t index_of(const std::array<std::string_view, count>& names,
                               std::string_view name) {
    std::size_t index = 0;
    while (names[index] != name) ++index;
    return index;
}

constexpr std::size_t index_of(std::string_view name) { return index_of(entry_point_names, name); }

// Looks up a GL function by name for the current context; null when it has none. A plain function
// pointer with a context argument keeps the loader free of the platform layer.
struct Resolver {
    void* (*lookup)(void* context, const char* name) = nullptr;
    void* context = nullptr;
    void* operator()(const char* name) const { return lookup(context, name); }
};

// The call of an entry point that did not resolve: the fatal error "gl function was not loaded".
// While another exception unwinds (a release in a destructor on the way out of a fatal error), it
// does nothing instead, so the first error stays the one reported and the release goes on.
[[noreturn]] void fail_unloaded(std::string_view name);

template <const auto& names, std::size_t index, typename Pointer>
struct Unloaded;

template <const auto& names, std::size_t index, typename Result, typename... Arguments>
struct Unloaded<names, index, Result(APIENTRY*)(Arguments...)> {
    static Result APIENTRY call(Arguments...) {
        if (std::uncaught_exceptions() == 0) fail_unloaded(names[index]);
        return Result();
    }
};

// The one policy for every list: the core name first, then its registry aliases in order; an entry
// that stays unresolved gets the stub above.
template <const auto& names, std::size_t index, typename Pointer>
Pointer resolve_entry_point(const Resolver& resolve, std::initializer_list<const char*> aliases) {
    const std::string_view core_name = names[index];
    // The names are string literals from the list, so each view ends at a NUL.
    if (void* address = resolve(core_name.data())) return reinterpret_cast<Pointer>(address);
    for (const char* alias : aliases) {
        if (void* address = resolve(alias)) return reinterpret_cast<Pointer>(address);
    }
    return &Unloaded<names, index, Pointer>::call;
}

#define BRELVIK_GL_RESOLVE_INTO(table, names, resolve, name, ...)                                 \
    table.name = ::brelvik::gl::resolve_entry_point<names, ::brelvik::gl::index_of(names, #name), \
                                                    decltype(table.name)>(resolve, {__VA_ARGS__});

// The program's one table. It holds only function addresses, no GL objects, so it may outlive the
// context; nothing calls through it after the context is gone.
extern EntryPoints api;

// Resolves every entry point of the table once.
void load_entry_points(EntryPoints& table, Resolver resolve);

}  // namespace brelvik::gl
