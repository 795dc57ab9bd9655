// Where the tools find the demo's shaders: the working directory's, else the installed ones.
#pragma once

#include <filesystem>
#include <system_error>

#include "tavolune/shader_folder.hpp"

namespace brelvik::command_line {

// A maker's tree, where the tools run from its root; for a tool that is itself installed (it runs
// from the package's folder of programs), the package's folder where the working directory has
// none. A tool of a build tree never looks elsewhere, so a missing folder is reported by the
// demo's own path.
inline tavolune::ShaderFolder tool_shader_folder() {
    const tavolune::ShaderFolder demo = tavolune::ShaderFolder::of_demo();
#if defined(BRELVIK_INSTALLED_SHADERS) && defined(BRELVIK_INSTALLED_PROGRAMS)
    std::error_code ignored;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ignored);
    if (program.parent_path() == BRELVIK_INSTALLED_PROGRAMS &&
        !std::filesystem::is_directory(demo.path(), ignored) &&
        std::filesystem::is_directory(BRELVIK_INSTALLED_SHADERS, ignored)) {
        return tavolune::ShaderFolder(BRELVIK_INSTALLED_SHADERS);
    }
#endif
    return demo;
}

}  // namespace brelvik::command_line
