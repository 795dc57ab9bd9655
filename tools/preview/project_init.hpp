// brelvik-preview --init DIR: a project of one's own, from the shaders and keys the tools read.
#pragma once

#include <filesystem>
#include <ostream>

#include "tavolune/shader_folder.hpp"

namespace brelvik::preview {

// Where a project folder keeps its shaders: the same place as the demo's own tree, so that the
// tools started in it, or the preview given it with --shaders, read them as in a checkout.
std::filesystem::path project_shader_folder(const std::filesystem::path& project);

// Copies the folder's shaders, and its scenes' keys files and its music where it has them, into
// project's shader folder, making the folders it needs. Writes over nothing: when any of those
// files is there already, or anything stands in its place, it writes nothing. Each file is whole or
// absent; a failure takes back what this run wrote. Says on out what it wrote and how to start the
// preview there, or one line on errors; the exit status.
int init_project(const tavolune::ShaderFolder& from, const std::filesystem::path& project,
                 std::ostream& out, std::ostream& errors);

}  // namespace brelvik::preview
