// The keys file written out: the same keys always give the same bytes, and every number reads back
// as the float it was.
#pragma once

#include <optional>
#include <string>

#include "tavolune/fractals_keys.hpp"

namespace brelvik::keys_file {

// The keys in the shipped file's layout: two spaces an indent, a key on a line, every key's curve;
// version 1 while the keys are the fractals' five tracks alone with no beat, version 2 (the beat's
// line after the version's, then the tracks in their order) once they use more.
// Each number is the shortest text that reads back to the same float (a negative zero is written
// as zero); a value that is whole gets ".0", a time does not. parse_keys gives the same keys back
// for any keys that break no rule of broken_rule.
std::string format_keys(const tavolune::FractalsKeys& keys);

// Whether a key may hold the number: finite and, as the file's rule reads its text, below 1e38.
bool is_key_number(float number);

// The first rule of the keys file that the keys break, in the words parse_keys uses; nothing for
// keys that may be written. Times must rise strictly as floats, not only as the texts' doubles.
std::optional<std::string> broken_rule(const tavolune::FractalsKeys& keys);

// The version format_keys writes the keys as.
int version_of(const tavolune::FractalsKeys& keys);

}  // namespace brelvik::keys_file
