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
#include <string_view>

namespace brelvik::gl {

struct EntryPoints {
#define BRELVIK_GL_ENTRY_POINT(name, ...) decltype(&::name) name = nullptr;
#include "gl_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

inline constexpr std::array entry_point_names = {
#define BRELVIK_GL_ENTRY_POINT(name, ...) std::string_view{#name},
#include "gl_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

inline constexpr std::size_t entry_point_count = entry_point_names.size();

// The position of a name in the table; only for names that are in it.
constexpr std::size_t index_of(std::string_view name) {
    std::size_t index = 0;
    while (entry_point_names[index] != name) ++index;
    return index;
}

// Looks up a GL function by name for the current context; null when it has none. A plain function
// pointer with a context argument keeps the loader free of the platform layer.
struct Resolver {
    void* (*lookup)(void* context, const char* name) = nullptr;
    void* context = nullptr;
    void* operator()(const char* name) const { return lookup(context, name); }
};

// The program's one table. It holds only function addresses, no GL objects, so it may outlive the
// context; nothing calls through it after the context is gone.
extern EntryPoints api;

// Resolves every entry point of the table once: the core name first, then its registry aliases in
// order. An entry that stays unresolved gets a stub whose call is the fatal error
// "gl function was not loaded".
void load_entry_points(EntryPoints& table, Resolver resolve);

}  // namespace brelvik::gl
