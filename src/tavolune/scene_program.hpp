// A scene's program, built from its shader files found relative to the working directory.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "gl_toolkit/dialect.hpp"
#include "gl_toolkit/shader_program.hpp"
#include "glsl_es/dialect_program.hpp"
#include "import_utils/file_loader.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::tavolune {

// Why a scene's program could not be made: a program's error, or a text that could not be read,
// blamed on that text.
using SceneProgramError = glsl_es::ProgramError;

// Reads the fragment file, then the shared vertex file, and builds their program. A read failure,
// a compile or link failure and a NUL byte in a source come back as the error instead.
std::variant<gl_toolkit::ShaderProgram, SceneProgramError> try_build_scene_program(
    std::string_view fragment_path);

// Builds exactly the texts given, as they were read from the fragment file at fragment_path and
// the shared vertex file. Every failure, a text that could not be read among them, comes back as
// the error.
std::variant<gl_toolkit::ShaderProgram, SceneProgramError> try_build_scene_program(
    std::string_view fragment_path, import_utils::LoadedText fragment,
    import_utils::LoadedText vertex);

// A player's program from the texts read from the folder's files, built in the dialect by
// glsl_es::build_program with its initial values kept. Every failure comes back as the error,
// blamed on its text.
std::variant<gl_toolkit::ShaderProgram, SceneProgramError> try_build_scene_program(
    const ShaderFolder& folder, std::string_view fragment_name, import_utils::LoadedText fragment,
    import_utils::LoadedText vertex, gl_toolkit::Dialect dialect);

// The demo's program of the fragment file at fragment_path, as
// try_build_scene_program(fragment_path) builds it, with every failure fatal.
gl_toolkit::ShaderProgram build_scene_program(std::string_view fragment_path);

// The same from the files of a folder given, read as ShaderFolder::read reads them, fragment first.
gl_toolkit::ShaderProgram build_scene_program(const ShaderFolder& folder,
                                              std::string_view fragment_name);

}  // namespace brelvik::tavolune
