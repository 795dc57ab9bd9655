// Where the tools find the demo's shaders: the working directory's, else the installed ones.
#pragma once

#include <filesystem>
#include <system_error>

#include "tavolune/shader_folder.hpp"

namespace brelvik::command_line {

// A maker's tree, where the tools run from its root, or the folder that the package installs;
// without a package (a build tree) the working directory's in any case, so a missing folder is
// reported by the demo's own path.
inline tavolune::ShaderFolder tool_shader_folder() {
    const tavolune::ShaderFolder demo = tavolune::ShaderFolder::of_demo();
#ifdef BRELVIK_INSTALLED_SHADERS
    std::error_code ignored;
    if (!std::filesystem::is_directory(demo.path(), ignored) &&
        std::filesystem::is_directory(BRELVIK_INSTALLED_SHADERS, ignored)) {
        return tavolune::ShaderFolder(BRELVIK_INSTALLED_SHADERS);
    }
#endif
    return demo;
}

}  // namespace brelvik::command_line
