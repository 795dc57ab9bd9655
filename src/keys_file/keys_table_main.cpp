// The build's step that turns a scene's keys file into the demo's constant table, with the tools'
// own reader and the rules of the scene's shader, so that the demo takes exactly the files the
// tools take:
//   brelvik-keys-table fractals|balls IN.keys SHADER.frag OUT.hpp
// A refusal is the tools' one line, "IN:LINE: what is wrong", and status 1; OUT is left as it was.
// An IN that does not exist gives the scene no tracks (the balls' file is the maker's to add).
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "file_writing/file_writing.hpp"
#include "import_utils/file_loader.hpp"
#include "keys_file/keys_file.hpp"

namespace {

using namespace brelvik;

// The shortest text that reads back as the same float, as a literal of that float: a whole number
// gets ".0", since "5f" and "-0f" are no literals.
std::string float_literal(float number) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    std::string literal(text, end);
    if (literal.find_first_of(".e") == std::string::npos) literal += ".0";
    return literal + "f";
}

std::string table_of(const tavolune::SceneKeys& keys, const std::string& source_name,
                     const std::string& scene) {
    std::string tables;
    std::string entries;
    for (std::size_t t = 0; t < keys.tracks.size(); ++t) {
        const tavolune::KeyTrack& track = keys.tracks[t];
        const std::string name = track.uniform;
        tables += "inline constexpr Key " + name + "[] = {\n";
        for (const tavolune::Key& key : track.keys) {
            tables += "    {" + float_literal(key.time) + ", " + float_literal(key.value) +
                      ", Curve::" +
                      std::string(tavolune::curve_names[static_cast<std::size_t>(key.curve)]) +
                      "},\n";
        }
        tables += "};\n";
        entries += "    {\"" + name + "\", TrackInput::" +
                   std::string(tavolune::track_input_names[static_cast<std::size_t>(track.input)]) +
                   ", " + name + "},\n";
    }
    const std::string space = "brelvik::tavolune::built_in_" + scene + "_keys";
    return "// The demo's built-in keys, generated from " + source_name +
           " by brelvik-keys-table.\n"
           "#pragma once\n\n#include <array>\n#include <span>\n#include <string_view>\n\n"
           "#include \"tavolune/key_track.hpp\"\n\n"
           "namespace " +
           space +
           " {\n\n"
           "struct Track {\n    std::string_view uniform;\n    TrackInput input;\n"
           "    std::span<const Key> keys;\n};\n\n" +
           tables +
           "\n// In the order of the keys' tracks.\n"
           "inline constexpr std::array<Track, " +
           std::to_string(keys.tracks.size()) + "> tracks = {{\n" + entries +
           "}};\n\n}  // namespace " + space + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scene = argc == 5 ? argv[1] : "";
    if (scene != "fractals" && scene != "balls") {
        std::fprintf(stderr,
                     "usage: brelvik-keys-table fractals|balls IN.keys SHADER.frag OUT.hpp\n");
        return 2;
    }
    const tavolune::KeysScene kind =
        scene == "balls" ? tavolune::KeysScene::balls : tavolune::KeysScene::fractals;
    const std::string in = argv[2];
    const std::string shader = argv[3];
    const std::string out = argv[4];
    try {
        const import_utils::LoadedText shader_text = import_utils::read_shader_text(shader);
        if (const auto* error = std::get_if<import_utils::LoadError>(&shader_text)) {
            std::fprintf(stderr, "%s\n", error->description.c_str());
            return 1;
        }
        std::error_code ignored;
        const bool absent = kind == tavolune::KeysScene::balls &&
                            !std::filesystem::exists(std::filesystem::symlink_status(in, ignored));
        const auto keys =
            absent ? std::variant<tavolune::SceneKeys, std::string>(tavolune::SceneKeys{})
                   : keys_file::keys_of_text(
                         in, import_utils::read_shader_text(in),
                         keys_file::TrackRules::of(kind, std::get_if<std::string>(&shader_text)));
        if (const auto* refusal = std::get_if<std::string>(&keys)) {
            std::fprintf(stderr, "%s\n", refusal->c_str());
            return 1;
        }
        const std::string table = table_of(std::get<tavolune::SceneKeys>(keys),
                                           std::filesystem::path(in).filename().string(), scene);
        // Written only when it changes, so that a save of the same keys rebuilds nothing.
        const import_utils::LoadedText standing = import_utils::read_shader_text(out);
        if (const auto* text = std::get_if<std::string>(&standing); text && *text == table)
            return 0;
        file_writing::write_file_atomically(out, std::vector<std::uint8_t>(table.begin(), table.end()),
                                            "which the build never replaces");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brelvik-keys-table: %s\n", error.what());
        return 1;
    }
}
