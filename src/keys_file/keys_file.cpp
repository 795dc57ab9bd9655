// Parsing the keys file with nlohmann-json, and placing a broken rule on a line of the text.
#include "keys_file/keys_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

namespace brelvik::keys_file {

namespace {

using nlohmann::json;
using tavolune::Curve;
using tavolune::FractalsKeys;
using tavolune::KeyTrack;
using tavolune::SceneKeys;
using tavolune::TrackInput;

// Where a refusal points, worked out only for the one rule that is broken: placing every key as it
// is read would scan the text again for each.
using Place = std::function<std::size_t()>;

Place at_offset(std::size_t offset) {
    return [offset] { return offset; };
}

// A refusal, thrown inside the parse and returned as a value from it.
struct Refusal {
    std::size_t offset;
    std::string reason;
};

[[noreturn]] void refuse(const Place& place, std::string reason) {
    throw Refusal{place(), std::move(reason)};
}

// Lines end as the shader loader ends them: at LF, CR LF or a CR alone.
int line_at(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    int line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// nlohmann keeps no places of values, so a broken rule is placed by its text: the track's name,
// then its keys counted by their opening braces.
std::size_t offset_of_track(std::string_view text, std::string_view track) {
    // After "tracks": a uniform may share its name with a member of the file's own.
    const std::size_t tracks = text.find("\"tracks\"");
    const std::size_t at = text.find("\"" + std::string(track) + "\"",
                                     tracks == std::string_view::npos ? 0 : tracks + 1);
    return at == std::string_view::npos ? 0 : at;
}

std::size_t offset_of_track_member(std::string_view text, std::string_view track,
                                   std::string_view name) {
    const std::size_t at = offset_of_track(text, track);
    const std::size_t found = text.find("\"" + std::string(name) + "\"", at);
    return found == std::string_view::npos ? at : found;
}

std::size_t offset_of_key(std::string_view text, std::string_view track, std::size_t index) {
    std::size_t at = offset_of_track(text, track);
    if (at == 0) return 0;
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
                   const std::string& what, const Place& place) {
    for (const auto& [name, value] : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            refuse(place, what + " has an unknown member \"" + name + "\"");
    }
}

const json& member(const json& object, const char* name, json::value_t type, const char* type_name,
                   const std::string& what, const Place& place) {
    const auto found = object.find(name);
    if (found == object.end()) refuse(place, what + " is missing");
    const bool matches =
        type == json::value_t::number_float ? found->is_number() : found->type() == type;
    if (!matches) refuse(place, what + " is not a" + std::string(type_name));
    return *found;
}

// The double that the text names, then the float nearest that: the float is what every rule after
// this one compares, as the demo and the editor hold it.
float number_of(const json& value, const std::string& what, const Place& place) {
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) >= 1e38)
        refuse(place, what + " (" + value.dump() + ") is not a finite number below 1e38");
    return static_cast<float>(number);
}

template <std::size_t N>
std::size_t index_in(const std::array<std::string_view, N>& names, std::string_view name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

KeyTrack track_of(std::string_view text, const json& tracks, const std::string& name) {
    const Place track_at = [&] { return offset_of_track(text, name); };
    const std::string what = "the track \"" + name + "\"";
    const json& track =
        member(tracks, name.c_str(), json::value_t::object, "n object", what, track_at);
    check_members(track, {"input", "keys"}, what, track_at);
    const std::string input = member(track, "input", json::value_t::string, " string",
                                     "the input of \"" + name + "\"", track_at)
                                  .get<std::string>();
    const std::size_t input_index = index_in(tavolune::track_input_names, input);
    if (input_index == tavolune::track_input_names.size()) {
        refuse([&] { return offset_of_track_member(text, name, "input"); },
               "the input of \"" + name + "\" is \"" + input + "\", not \"time\" or \"cycle\"");
    }
    const json& list = member(track, "keys", json::value_t::array, "n array",
                              "the keys of \"" + name + "\"", track_at);
    if (list.empty()) refuse(track_at, what + " has no keys");
    KeyTrack made;
    made.uniform = name;
    made.input = static_cast<TrackInput>(input_index);
    made.keys.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Place key_at = [&] { return offset_of_key(text, name, i); };
        const std::string key_what = "key " + std::to_string(i) + " of \"" + name + "\"";
        const json& key = list[i];
        if (!key.is_object()) refuse(key_at, key_what + " is not an object");
        check_members(key, {"time", "value", "curve"}, key_what, key_at);
        const json& time = member(key, "time", json::value_t::number_float, " number",
                                  "the time of " + key_what, key_at);
        const json& value = member(key, "value", json::value_t::number_float, " number",
                                   "the value of " + key_what, key_at);
        tavolune::Key made_key{number_of(time, "the time of " + key_what, key_at),
                               number_of(value, "the value of " + key_what, key_at), Curve::hold};
        // As floats, which is how the scene and the editor hold them: two texts that name one
        // float are one time.
        if (i > 0 && !(made_key.time > made.keys.back().time)) {
            refuse(key_at, "the time of " + key_what + " (" + time.dump() +
                               ") is not after the key before it (" +
                               list[i - 1].at("time").dump() + ")");
        }
        if (const auto curve = key.find("curve"); curve != key.end()) {
            if (!curve->is_string())
                refuse(key_at, "the curve of " + key_what + " is not a string");
            const std::string curve_name = curve->get<std::string>();
            const std::size_t curve_index = index_in(tavolune::curve_names, curve_name);
            if (curve_index == tavolune::curve_names.size()) {
                refuse(key_at, "the curve \"" + curve_name + "\" of " + key_what +
                                   " is not one of ease, hold, linear, smoothstep");
            }
            made_key.curve = static_cast<Curve>(curve_index);
        }
        made.keys.push_back(made_key);
    }
    return made;
}

std::size_t offset_of_beat_member(std::string_view text, std::string_view name) {
    const std::size_t beat = text.find("\"beat\"");
    if (beat == std::string_view::npos) return 0;
    const std::size_t found = text.find("\"" + std::string(name) + "\"", beat);
    return found == std::string_view::npos ? beat : found;
}

BeatGrid beat_of(std::string_view text, const json& beat) {
    const Place beat_at = [&] { return offset_of_beat_member(text, "beat"); };
    if (!beat.is_object()) refuse(beat_at, "\"beat\" is not an object");
    check_members(beat, {"bpm", "offset_ms", "beats_per_bar"}, "\"beat\"", beat_at);
    BeatGrid grid;
    const Place bpm_at = [&] { return offset_of_beat_member(text, "bpm"); };
    const json& bpm =
        member(beat, "bpm", json::value_t::number_float, " number", "the beat's \"bpm\"", beat_at);
    grid.bpm = number_of(bpm, "the beat's \"bpm\"", bpm_at);
    if (!(grid.bpm >= 1.0f && grid.bpm <= 1000.0f))
        refuse(bpm_at, "the beat's \"bpm\" (" + bpm.dump() + ") is not from 1 to 1000");
    if (const auto offset = beat.find("offset_ms"); offset != beat.end()) {
        const Place offset_at = [&] { return offset_of_beat_member(text, "offset_ms"); };
        if (!offset->is_number()) refuse(offset_at, "the beat's \"offset_ms\" is not a number");
        grid.offset_ms = number_of(*offset, "the beat's \"offset_ms\"", offset_at);
    }
    if (const auto per_bar = beat.find("beats_per_bar"); per_bar != beat.end()) {
        const Place per_bar_at = [&] { return offset_of_beat_member(text, "beats_per_bar"); };
        if (!per_bar->is_number_integer() || per_bar->get<std::int64_t>() < 1 ||
            per_bar->get<std::int64_t>() > 64) {
            refuse(per_bar_at, "the beat's \"beats_per_bar\" (" + per_bar->dump() +
                                   ") is not a whole number from 1 to 64");
        }
        grid.beats_per_bar = static_cast<int>(per_bar->get<std::int64_t>());
    }
    return grid;
}

// A GLSL identifier, which is also text that the file writes as it is, unescaped.
bool is_uniform_name(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

SceneKeys keys_of(std::string_view text, const json& root, const TrackRules& rules) {
    const Place start = at_offset(0);
    if (!root.is_object()) refuse(start, "the keys file is not a JSON object");
    // The version is read first: what else may stand beside it depends on it.
    const auto version_member = root.find("version");
    const bool second = version_member != root.end() && *version_member == 2;
    if (second) {
        check_members(root, {"version", "beat", "tracks"}, "the keys file", start);
    } else {
        check_members(root, {"version", "tracks"}, "the keys file", start);
    }
    const json& version =
        member(root, "version", json::value_t::number_float, " number", "\"version\"", start);
    if (version != 1 && version != 2) {
        refuse([&] { return text.find("\"version\""); },
               "version " + version.dump() + " is not known (this build reads versions 1 and 2)");
    }
    const json& tracks =
        member(root, "tracks", json::value_t::object, "n object", "\"tracks\"", start);
    const bool fractals = rules.scene == tavolune::KeysScene::fractals;
    if (!second) {
        // Version 1: the fractals' five tracks, and no other.
        for (const auto& item : tracks.items()) {
            // A copy, not a structured binding: clang 14, the page's compiler, cannot capture one.
            const std::string name = item.key();
            if (index_in(tavolune::fractals_track_names, name) ==
                tavolune::fractals_track_names.size())
                refuse([&] { return offset_of_track(text, name); },
                       "\"tracks\" has an unknown member \"" + name + "\"");
        }
    }
    SceneKeys keys;
    // The fractals' five first, in their order; the rest in the order nlohmann keeps, by name.
    if (fractals || !second) {
        for (const std::string_view name : tavolune::fractals_track_names)
            keys.tracks.push_back(track_of(text, tracks, std::string(name)));
    }
    for (const auto& item : tracks.items()) {
        const std::string name = item.key();
        if (keys.index_of(name) < keys.tracks.size()) continue;
        if (!is_uniform_name(name)) {
            refuse([&] { return offset_of_track(text, name); },
                   "\"tracks\" has a member \"" + name + "\" that is not a uniform's name");
        }
        keys.tracks.push_back(track_of(text, tracks, name));
    }
    if (second) {
        if (const auto beat = root.find("beat"); beat != root.end())
            keys.beat_grid = beat_of(text, *beat);
    }
    if (const auto refused = refused_track(keys, rules)) {
        const std::string name = keys.tracks[refused->track].uniform;
        refuse([&] { return offset_of_track(text, name); }, refused->reason);
    }
    return keys;
}

// The document as nlohmann's own reader builds it, with the place of the first error kept and no
// exception thrown.
class PlacedReader : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit PlacedReader(json& root) : json_sax_dom_parser(root, false) {}

    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& error) {
        failed_ = true;
        position_ = position;
        what_ = error.what();
        return false;
    }

    bool failed() const { return failed_; }
    std::size_t position() const { return position_; }
    const std::string& what() const { return what_; }

private:
    bool failed_ = false;
    std::size_t position_ = 0;
    std::string what_;
};

// Stand-ins for numbers too large for a double: each is finite, far above 1e38, and written as
// text of the same kind, so the rules meet it where they would meet 1e39; the refusal then names
// the number as the file wrote it. Distinct (and finite) for the first million.
std::string stand_in_text(std::size_t index) { return std::to_string(index + 1) + "e300"; }
constexpr std::size_t most_stand_ins = 1000000;

// nlohmann stops at the first number too large for a double, with no place for it: each such
// number outside a string is stood in for first, in one pass over the text, so that the parse
// meets none. Lines do not change, so a place in the copy is a line of the file. What each
// stand-in's text reads as, and the number the file wrote there.
std::map<std::string, std::string> stand_in_for_overflows(std::string& text) {
    std::map<std::string, std::string> stood_in;
    // Built anew, the numbers copied as they are met: replacing in place would move the rest of
    // the text each time.
    std::string copy;
    copy.reserve(text.size());
    bool in_string = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (in_string || c == '"' || (c != '-' && (c < '0' || c > '9'))) {
            if (in_string && c == '\\' && i + 1 < text.size()) {
                copy.append(text, i, 2);
                i += 2;
                continue;
            }
            if (c == '"') in_string = !in_string;
            copy += c;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != '\0' &&
               std::strchr("0123456789.eE+-", text[end]) != nullptr)
            ++end;
        const std::string token = text.substr(i, end - i);
        char* stop = nullptr;
        const double number = std::strtod(token.c_str(), &stop);
        if (stop == token.c_str() + token.size() && std::isinf(number) &&
            stood_in.size() < most_stand_ins) {
            const std::string stand_in = stand_in_text(stood_in.size());
            stood_in[json(std::strtod(stand_in.c_str(), nullptr)).dump()] = token;
            copy += stand_in;
        } else {
            copy += token;
        }
        i = end;
    }
    text = std::move(copy);
    return stood_in;
}

}  // namespace

ParsedKeys parse_keys(std::string_view original) { return parse_keys(original, TrackRules{}); }

ParsedKeys parse_keys(std::string_view original, const TrackRules& rules) {
    std::string text(original);
    const std::map<std::string, std::string> stood_in = stand_in_for_overflows(text);
    json root;
    PlacedReader reader(root);
    json::sax_parse(text.begin(), text.end(), &reader);
    if (reader.failed()) {
        const std::size_t at = reader.position() == 0 ? 0 : reader.position() - 1;
        // The library's text after its own prefix: what it expected and what it met.
        std::string reason = reader.what();
        const std::size_t colon = reason.find(": ", reason.find("parse error"));
        if (colon != std::string::npos) reason = reason.substr(colon + 2);
        return KeysError{line_at(text, at), "not JSON: " + reason};
    }
    try {
        return keys_of(text, root, rules);
    } catch (const Refusal& refusal) {
        std::string reason = refusal.reason;
        for (const auto& [shown, written] : stood_in) {
            for (std::size_t at = reason.find(shown); at != std::string::npos;
                 at = reason.find(shown, at + written.size()))
                reason.replace(at, shown.size(), written);
        }
        return KeysError{line_at(text, refusal.offset), reason};
    } catch (const json::exception& error) {
        // No rule above lets the library throw; should one, it is still one line, not an end.
        return KeysError{1, std::string("not readable as keys: ") + error.what()};
    }
}

std::string refusal_line(std::string_view path, const KeysError& error) {
    return std::string(path) + ":" + std::to_string(error.line) + ": " + error.reason;
}

std::variant<SceneKeys, std::string> keys_of_text(std::string_view path,
                                                  const import_utils::LoadedText& text) {
    return keys_of_text(path, text, TrackRules{});
}

std::variant<SceneKeys, std::string> keys_of_text(std::string_view path,
                                                  const import_utils::LoadedText& text,
                                                  const TrackRules& rules) {
    if (const auto* error = std::get_if<import_utils::LoadError>(&text)) {
        std::string description = error->description;
        std::replace(description.begin(), description.end(), '\n', ' ');
        return std::string(path) + ":1: " + description;
    }
    ParsedKeys parsed = parse_keys(std::get<std::string>(text), rules);
    if (const auto* error = std::get_if<KeysError>(&parsed)) return refusal_line(path, *error);
    return std::get<SceneKeys>(std::move(parsed));
}

}  // namespace brelvik::keys_file
