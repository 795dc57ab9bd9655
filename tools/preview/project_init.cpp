// Copying the tools' shaders, keys and music into a new project, exclusively and whole.
#include "preview/project_init.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "file_writing/file_writing.hpp"
#include "music/music_file.hpp"

namespace brelvik::preview {

namespace {

namespace fs = std::filesystem;

// text holds the file's bytes, music included, all read whole before any writing.
struct ProjectFile {
    std::string name;
    std::string text;
};

std::runtime_error system_failure(const std::string& what, int error) {
    return std::runtime_error("cannot " + what + ": " + std::strerror(error));
}

// Written whole beside the target, then given its name only where that is free: the target is
// never replaced and never seen in part.
void write_new(const fs::path& target, const std::string& text) {
    // A false return means the target was taken after init_project checked it; the throw reaches
    // init_project's catch, which takes back this run's files and folders.
    if (!file_writing::write_if_free(target.string(),
                                     std::vector<std::uint8_t>(text.begin(), text.end())))
        throw std::runtime_error(target.string() + " appeared meanwhile; it is left as it is");
}

}  // namespace

fs::path project_shader_folder(const fs::path& project) {
    // lexically_normal drops . steps and resolves .. steps textually in the demo's shader path
    // before it is joined to the project.
    return project / fs::path(std::string(tavolune::demo_shader_folder)).lexically_normal();
}

int init_project(const tavolune::ShaderFolder& from, const fs::path& project, std::ostream& out,
                 std::ostream& errors) {
    // Each refusal prints one line naming the project and returns EXIT_FAILURE, which init_project
    // hands back.
    const auto refuse = [&](const std::string& why) {
        errors << "brelvik-preview: --init " << project.string() << ": " << why << std::endl;
        return EXIT_FAILURE;
    };
    // Everything is read before anything is written.
    std::vector<ProjectFile> files;
    // Every shader file is required: one that cannot be read stops the run before anything is
    // written.
    for (const std::string& name : tavolune::ShaderFolder::file_names()) {
        import_utils::LoadedText text = from.read(name);
        if (const auto* error = std::get_if<import_utils::LoadError>(&text))
            return refuse("cannot read the shaders to copy: " + error->description);
        files.push_back({name, std::move(std::get<std::string>(text))});
    }
    std::error_code ignored;
    for (const std::string_view name : {tavolune::fractals_keys_name, tavolune::balls_keys_name}) {
        const std::string keys_name(name);
        // Keys files are optional; a failed existence check counts as absent, since the error_code
        // overload does not throw.
        if (!fs::exists(from.path() / keys_name, ignored)) continue;
        import_utils::LoadedText text = from.read(keys_name);
        if (const auto* error = std::get_if<import_utils::LoadError>(&text))
            return refuse("cannot read the keys to copy: " + error->description);
        files.push_back({keys_name, std::move(std::get<std::string>(text))});
    }
    // Every music file there, even two of them: which one to keep stays the maker's choice.
    for (const std::string_view name : music::music_file_names) {
        const fs::path path = from.path() / name;
        if (!fs::exists(path, ignored)) continue;
        std::ifstream in(path, std::ios::binary);
        if (!in.is_open()) return refuse("cannot read the music to copy: " + path.string());
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // bad() tells a read failure apart from the normal end of the file, which sets only eofbit
        // and failbit.
        if (in.bad()) return refuse("cannot read the music to copy: " + path.string());
        files.push_back({std::string(name), std::move(bytes)});
    }

    const fs::path folder = project_shader_folder(project);
    for (const ProjectFile& file : files) {
        const fs::path target = folder / file.name;
        std::error_code error;
        // symlink_status counts a link, even a dangling one, as present; any entry already at a
        // target refuses the whole run before a folder is made.
        if (fs::symlink_status(target, error).type() != fs::file_type::not_found && !error)
            return refuse(target.string() +
                          " is there already; --init writes over nothing: give a new or empty "
                          "folder");
    }
    // The folders that this run makes, outermost first, so that a failure can take them back.
    std::vector<fs::path> made;
    // Climbs from the shader folder through its missing parents, inserting each at the front so
    // the outermost comes first; it stops at the first that exists, at an empty relative path, or
    // at the root, whose parent is itself.
    for (fs::path step = folder; !step.empty() && !fs::exists(fs::symlink_status(step, ignored));
         step = step.parent_path()) {
        made.insert(made.begin(), step);
        if (step == step.parent_path()) break;
    }
    std::vector<fs::path> written;
    const auto take_back = [&] {
        // Files go first, then folders innermost first, so each folder is empty by its turn; rmdir
        // leaves alone a folder that holds anything else.
        for (const fs::path& path : written) ::unlink(path.c_str());
        for (auto path = made.rbegin(); path != made.rend(); ++path) ::rmdir(path->c_str());
    };
    try {
        for (const fs::path& path : made) {
            // EEXIST is accepted, for a folder made by someone else since the walk above.
            if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
                throw system_failure("make the folder " + path.string(), errno);
        }
        for (const ProjectFile& file : files) {
            write_new(folder / file.name, file.text);
            // Recorded only after the write succeeded, so take_back never removes a file that
            // appeared meanwhile.
            written.push_back(folder / file.name);
        }
    } catch (const std::exception& error) {
        take_back();
        return refuse(error.what());
    }
    out << "brelvik-preview: wrote " << files.size() << " files into " << folder.string()
        << "\nStart the preview on them with\n  cd " << project.string()
        << " && brelvik-preview\nor brelvik-preview --shaders " << project.string()
        << " from anywhere; brelvik-capture started in " << project.string() << " reads them too."
        << std::endl;
    return EXIT_SUCCESS;
}

}  // namespace brelvik::preview
