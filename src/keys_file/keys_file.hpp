// The scenes' keys files read at run time, by the tools and the page; the demo builds them in.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "import_utils/file_loader.hpp"
#include "keys_file/track_rules.hpp"
#include "tavolune/fractals_keys.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::keys_file {

// Why a keys text is refused: the line it names (1 when the text has no better place) and what is
// wrong, in words.
struct KeysError {
    int line = 1;
    std::string reason;
    bool operator==(const KeysError&) const = default;
};

using ParsedKeys = std::variant<tavolune::SceneKeys, KeysError>;

// By the one set of rules that the build's table, the tools and the page hold the file to: strict
// JSON (no comments, no trailing comma, nothing after the one object); version 1 with the
// fractals' five tracks and no other, or version 2 with any tracks (the fractals' file still has
// the five) and an optional "beat" of "bpm" (1 to 1000), "offset_ms" and "beats_per_bar" (a whole
// 1 to 64); each track on "time" or "cycle", known curves, numbers below 1e38 (a number too large
// for a double among them), and keys whose times rise strictly as floats; then every track held
// to the rules of its scene and shader (track_rules.hpp). Lines end at LF, CR LF or a lone CR.
// Never throws for any text.
ParsedKeys parse_keys(std::string_view text, const TrackRules& rules);
// The fractals' file, with no shader to check its tracks against.
ParsedKeys parse_keys(std::string_view text);

// The one form of a refusal, for every tool, the page and the build: "PATH:LINE: reason".
std::string refusal_line(std::string_view path, const KeysError& error);

// The keys of a text read from the path, or the one line that refuses it; a text that could not
// be read is refused on line 1, its description on that line.
std::variant<tavolune::SceneKeys, std::string> keys_of_text(std::string_view path,
                                                            const import_utils::LoadedText& text,
                                                            const TrackRules& rules);
std::variant<tavolune::SceneKeys, std::string> keys_of_text(std::string_view path,
                                                            const import_utils::LoadedText& text);

// The scene's keys in the folder, held to the rules of the folder's shader of the scene, or one
// line naming the file, the line and the reason. A folder without the scene's keys file drives
// the scene with the keys the demo was built with.
std::variant<tavolune::SceneKeys, std::string> read_keys(const tavolune::ShaderFolder& folder,
                                                         tavolune::KeysScene scene);
// The fractals' keys.
std::variant<tavolune::SceneKeys, std::string> read_keys(const tavolune::ShaderFolder& folder);

// The rules of the scene's tracks in the folder: its shader as it reads now.
TrackRules folder_rules(const tavolune::ShaderFolder& folder, tavolune::KeysScene scene);

}  // namespace brelvik::keys_file
