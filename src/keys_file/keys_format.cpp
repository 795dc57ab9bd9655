// The keys file's one layout, written by hand so that it never follows a library's choices.
#include "keys_file/keys_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "tavolune/fractals_keys.hpp"

namespace brelvik::keys_file {

namespace {

using tavolune::FractalsKeys;

// What the file's rule compares with 1e38: the double that the number's text names.
double double_of(const std::string& text) {
    // from_chars' result is not checked, so text it cannot read leaves 0.0 here.
    double number = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// A positive precision gives that many significant digits in the given format; precision 0 takes
// the plain overload, the shortest text that reads back to the same float, and the format is then
// unused.
std::string float_text(float number, std::chars_format format, int precision) {
    char text[32];
    const std::to_chars_result written =
        precision > 0 ? std::to_chars(text, text + sizeof text, number, format, precision)
                      : std::to_chars(text, text + sizeof text, number);
    return std::string(text, written.ptr);
}

std::string key_number_text(float number, bool point_when_whole) {
    // -0.0f reads back from "-0" as the integer 0 and would lose its sign anyway; keys compare
    // equal either way.
    if (number == 0.0f) number = 0.0f;
    // Shortest form first: 0.1f gives "0.1", which reads back as 0.1f.
    std::string text = float_text(number, std::chars_format::general, 0);
    // The float nearest 1e38 reads "1e+38" at its shortest, which the rule refuses; nine digits
    // name every float exactly, and this one below 1e38.
    if (std::fabs(double_of(text)) >= 1e38)
        text = float_text(number, std::chars_format::general, 9);
    // Only text with neither a point nor an exponent is whole: "5" becomes "5.0", while "1e-05"
    // and "2.5" stay as they are.
    if (point_when_whole && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Times and the beat's numbers take this form, so a whole time of 2.0f is written "2".
std::string number_text(float number) { return key_number_text(number, false); }

// A name out of range is written as one that parse_keys refuses, rather than read past the list.
template <typename Enum, std::size_t N>
std::string name_in(const std::array<std::string_view, N>& names, Enum value) {
    // Casting the enum to an index lets a value past the list, such as a curve of 7 when four
    // names are known, come out as "unknown".
    const auto index = static_cast<std::size_t>(value);
    return index < N ? std::string(names[index]) : "unknown";
}

// A key at time 2 with value 0.5 and the hold curve gives {"time": 2, "value": 0.5, "curve":
// "hold"}.
std::string key_line(const tavolune::Key& key) {
    return "{\"time\": " + number_text(key.time) +
           ", \"value\": " + key_number_text(key.value, true) + ", \"curve\": \"" +
           name_in(tavolune::curve_names, key.curve) + "\"}";
}

}  // namespace

// Finite floats from 1e38 up to the largest float, about 3.4e38, are refused here as they are by
// number_of when reading.
bool is_key_number(float number) {
    return std::isfinite(number) && std::fabs(static_cast<double>(number)) < 1e38;
}

// Version 1 only when there is no beat and exactly the five fractals' names stand in their own
// order; the same five in another order give 2.
int version_of(const FractalsKeys& keys) {
    if (keys.beat_grid || keys.tracks.size() != tavolune::fractals_track_names.size()) return 2;
    for (std::size_t t = 0; t < keys.tracks.size(); ++t) {
        if (keys.tracks[t].uniform != tavolune::fractals_track_names[t]) return 2;
    }
    return 1;
}

std::string format_keys(const FractalsKeys& keys) {
    // The version line always comes first and ends in a comma, since "tracks" always follows it.
    std::string text = "{\n  \"version\": " + std::to_string(version_of(keys)) + ",\n";
    if (keys.beat_grid) {
        text += "  \"beat\": {\"bpm\": " + number_text(keys.beat_grid->bpm) +
                ", \"offset_ms\": " + number_text(keys.beat_grid->offset_ms) +
                ", \"beats_per_bar\": " + std::to_string(keys.beat_grid->beats_per_bar) + "},\n";
    }
    // No tracks close the object on one line rather than as an empty block.
    if (keys.tracks.empty()) return text + "  \"tracks\": {}\n}\n";
    text += "  \"tracks\": {\n";
    for (std::size_t t = 0; t < keys.tracks.size(); ++t) {
        const tavolune::KeyTrack& track = keys.tracks[t];
        text += "    \"" + track.uniform + "\": {\n";
        text += "      \"input\": \"" + name_in(tavolune::track_input_names, track.input) + "\",\n";
        text += "      \"keys\": [\n";
        for (std::size_t i = 0; i < track.keys.size(); ++i) {
            text += "        " + key_line(track.keys[i]);
            text += i + 1 < track.keys.size() ? ",\n" : "\n";
        }
        text += "      ]\n    }";
        // Every track but the last ends in a comma, as strict JSON needs.
        text += t + 1 < keys.tracks.size() ? ",\n" : "\n";
    }
    text += "  }\n}\n";
    return text;
}

// Checks run beat first, then each track and its keys in order, and return at the first break, so
// only one reason is ever given.
std::optional<std::string> broken_rule(const FractalsKeys& keys) {
    if (keys.beat_grid) {
        const keys_file::BeatGrid& beat = *keys.beat_grid;
        // Written as a negated range so that a NaN bpm, for which both comparisons are false, is
        // refused too.
        if (!(beat.bpm >= 1.0f && beat.bpm <= 1000.0f))
            return "the beat's \"bpm\" (" + number_text(beat.bpm) + ") is not from 1 to 1000";
        if (!is_key_number(beat.offset_ms))
            return "the beat's \"offset_ms\" is not a finite number below 1e38";
        if (beat.beats_per_bar < 1 || beat.beats_per_bar > 64) {
            return "the beat's \"beats_per_bar\" (" + std::to_string(beat.beats_per_bar) +
                   ") is not a whole number from 1 to 64";
        }
    }
    for (std::size_t t = 0; t < keys.tracks.size(); ++t) {
        const tavolune::KeyTrack& track = keys.tracks[t];
        const std::string& name = track.uniform;
        // The enum is compared as an index, so a value outside the names is caught before name_in
        // would write "unknown".
        if (static_cast<std::size_t>(track.input) >= tavolune::track_input_names.size())
            return "the input of \"" + name + "\" is not \"time\" or \"cycle\"";
        if (track.keys.empty()) return "the track \"" + name + "\" has no keys";
        for (std::size_t i = 0; i < track.keys.size(); ++i) {
            const tavolune::Key& key = track.keys[i];
            const std::string what = "key " + std::to_string(i) + " of \"" + name + "\"";
            if (!is_key_number(key.time))
                return "the time of " + what + " is not a finite number below 1e38";
            if (!is_key_number(key.value))
                return "the value of " + what + " is not a finite number below 1e38";
            if (static_cast<std::size_t>(key.curve) >= tavolune::curve_names.size())
                return "the curve of " + what + " is not one of ease, hold, linear, smoothstep";
            // Compared as floats: texts 1.00000001 and 1 both become 1.0f, so the second key is
            // refused, as parse_keys would refuse it.
            if (i > 0 && !(key.time > track.keys[i - 1].time)) {
                return "the time of " + what + " (" + number_text(key.time) +
                       ") is not after the key before it (" + number_text(track.keys[i - 1].time) +
                       ")";
            }
        }
    }
    return std::nullopt;
}

}  // namespace brelvik::keys_file
