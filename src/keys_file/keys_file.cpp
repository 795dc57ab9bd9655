// Parsing the keys file with nlohmann-json, and placing a broken rule on a line of the text.
#include "keys_file/keys_file.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace brelvik::keys_file {

namespace {

using nlohmann::json;
using tavolune::Curve;
using tavolune::FractalsKeys;
using tavolune::KeyTrack;
using tavolune::TrackInput;

// A refusal, thrown inside the parse and returned as a value from it.
struct Refusal {
    std::size_t offset;
    std::string reason;
};

int line_at(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(
                   text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// nlohmann keeps no places of values, so a broken rule is placed by its text, as the build places
// it: the track's name, then its keys counted by their opening braces.
std::size_t offset_of_track(std::string_view text, std::string_view track) {
    const std::size_t at = text.find("\"" + std::string(track) + "\"");
    return at == std::string_view::npos ? 0 : at;
}

std::size_t offset_of_track_member(std::string_view text, std::string_view track,
                                   std::string_view name) {
    const std::size_t at = offset_of_track(text, track);
    const std::size_t found = text.find("\"" + std::string(name) + "\"", at);
    return found == std::string_view::npos ? at : found;
}

std::size_t offset_of_key(std::string_view text, std::string_view track, std::size_t index) {
    std::size_t at = text.find("\"" + std::string(track) + "\"");
    if (at == std::string_view::npos) return 0;
    const std::size_t keys = text.find("\"keys\"", at);
    if (keys == std::string_view::npos) return at;
    at = keys;
    for (std::size_t i = 0; i <= index; ++i) {
        const std::size_t brace = text.find('{', at);
        if (brace == std::string_view::npos) break;
        at = brace + 1;
    }
    return at - 1;
}

void check_members(const json& object, std::initializer_list<std::string_view> allowed,
                   const std::string& what, std::size_t offset) {
    for (const auto& [name, value] : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            throw Refusal{offset, what + " has an unknown member \"" + name + "\""};
    }
}

const json& member(const json& object, const char* name, json::value_t type, const char* type_name,
                   const std::string& what, std::size_t offset) {
    const auto found = object.find(name);
    if (found == object.end()) throw Refusal{offset, what + " is missing"};
    const bool matches =
        type == json::value_t::number_float ? found->is_number() : found->type() == type;
    if (!matches) throw Refusal{offset, what + " is not a" + std::string(type_name)};
    return *found;
}

// As the build narrows it: the double that the text names, then the float nearest that.
float number_of(const json& value, const std::string& what, std::size_t offset) {
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) >= 1e38)
        throw Refusal{offset, what + " (" + value.dump() + ") is not a finite number below 1e38"};
    return static_cast<float>(number);
}

template <std::size_t N>
std::size_t index_in(const std::array<std::string_view, N>& names, std::string_view name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

FractalsKeys keys_of(std::string_view text, const json& root) {
    if (!root.is_object()) throw Refusal{0, "the keys file is not a JSON object"};
    check_members(root, {"version", "tracks"}, "the keys file", 0);
    const json& version =
        member(root, "version", json::value_t::number_float, " number", "\"version\"", 0);
    if (version != 1) {
        throw Refusal{text.find("\"version\""),
                      "version " + version.dump() + " is not known (this build reads version 1)"};
    }
    const json& tracks = member(root, "tracks", json::value_t::object, "n object", "\"tracks\"", 0);
    for (const auto& [name, value] : tracks.items()) {
        if (index_in(tavolune::fractals_track_names, name) == tavolune::fractals_track_names.size())
            throw Refusal{offset_of_track(text, name),
                          "\"tracks\" has an unknown member \"" + name + "\""};
    }
    FractalsKeys keys;
    for (std::size_t t = 0; t < keys.tracks.size(); ++t) {
        const std::string name(tavolune::fractals_track_names[t]);
        const std::size_t track_at = offset_of_track(text, name);
        const std::string what = "the track \"" + name + "\"";
        const json& track =
            member(tracks, name.c_str(), json::value_t::object, "n object", what, track_at);
        check_members(track, {"input", "keys"}, what, track_at);
        const std::string input = member(track, "input", json::value_t::string, " string",
                                         "the input of \"" + name + "\"", track_at)
                                      .get<std::string>();
        const std::size_t input_index = index_in(tavolune::track_input_names, input);
        if (input_index == tavolune::track_input_names.size()) {
            throw Refusal{
                offset_of_track_member(text, name, "input"),
                "the input of \"" + name + "\" is \"" + input + "\", not \"time\" or \"cycle\""};
        }
        const json& list = member(track, "keys", json::value_t::array, "n array",
                                  "the keys of \"" + name + "\"", track_at);
        if (list.empty()) throw Refusal{track_at, what + " has no keys"};
        KeyTrack& made = keys.tracks[t];
        made.input = static_cast<TrackInput>(input_index);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::size_t key_at = offset_of_key(text, name, i);
            const std::string key_what = "key " + std::to_string(i) + " of \"" + name + "\"";
            const json& key = list[i];
            if (!key.is_object()) throw Refusal{key_at, key_what + " is not an object"};
            check_members(key, {"time", "value", "curve"}, key_what, key_at);
            const json& time = member(key, "time", json::value_t::number_float, " number",
                                      "the time of " + key_what, key_at);
            const json& value = member(key, "value", json::value_t::number_float, " number",
                                       "the value of " + key_what, key_at);
            tavolune::Key made_key{number_of(time, "the time of " + key_what, key_at),
                                   number_of(value, "the value of " + key_what, key_at),
                                   Curve::hold};
            if (i > 0 && !(time.get<double>() > list[i - 1]["time"].get<double>())) {
                throw Refusal{key_at, "the time of " + key_what + " (" + time.dump() +
                                          ") is not after the key before it (" +
                                          list[i - 1]["time"].dump() + ")"};
            }
            if (const auto curve = key.find("curve"); curve != key.end()) {
                if (!curve->is_string())
                    throw Refusal{key_at, "the curve of " + key_what + " is not a string"};
                const std::string curve_name = curve->get<std::string>();
                const std::size_t curve_index = index_in(tavolune::curve_names, curve_name);
                if (curve_index == tavolune::curve_names.size()) {
                    throw Refusal{key_at, "the curve \"" + curve_name + "\" of " + key_what +
                                              " is not one of ease, hold, linear, smoothstep"};
                }
                made_key.curve = static_cast<Curve>(curve_index);
            }
            made.keys.push_back(made_key);
        }
    }
    return keys;
}

}  // namespace

ParsedKeys parse_keys(std::string_view text) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& error) {
        // The library's text after its own prefix: what it expected and what it met.
        std::string reason = error.what();
        const std::size_t colon = reason.find(": ", reason.find("parse error"));
        if (colon != std::string::npos) reason = reason.substr(colon + 2);
        const std::size_t byte = error.byte == 0 ? 0 : error.byte - 1;
        return KeysError{line_at(text, byte), "not JSON: " + reason};
    }
    try {
        return keys_of(text, root);
    } catch (const Refusal& refusal) {
        return KeysError{line_at(text, refusal.offset), refusal.reason};
    }
}

std::variant<FractalsKeys, std::string> read_keys(const tavolune::ShaderFolder& folder) {
    const std::string path = folder.path_of(tavolune::fractals_keys_name);
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
        return FractalsKeys::built_in();
    const import_utils::LoadedText text = folder.read(tavolune::fractals_keys_name);
    if (const auto* error = std::get_if<import_utils::LoadError>(&text)) {
        std::string description = error->description;
        std::replace(description.begin(), description.end(), '\n', ' ');
        return path + ":1: " + description;
    }
    const ParsedKeys parsed = parse_keys(std::get<std::string>(text));
    if (const auto* error = std::get_if<KeysError>(&parsed))
        return path + ":" + std::to_string(error->line) + ": " + error->reason;
    return std::get<FractalsKeys>(parsed);
}

}  // namespace brelvik::keys_file
