// The keys of a shader folder, as the tools read them: apart from the parser, which the build's
// table program uses alone.
#include <filesystem>

#include "keys_file/keys_file.hpp"

namespace brelvik::keys_file {

std::variant<tavolune::FractalsKeys, std::string> read_keys(const tavolune::ShaderFolder& folder) {
    const std::string path = folder.path_of(tavolune::fractals_keys_name);
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
        return tavolune::FractalsKeys::built_in();
    return keys_of_text(path, folder.read(tavolune::fractals_keys_name));
}

}  // namespace brelvik::keys_file
