#pragma once
// How one item looks in its columns, and how one field of a typed line becomes a number. The
// console's statements are built on these; they are kept apart so that the rules can be checked
// one value at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mivok::console {

// Aw (width > 0): right-aligned in `width` columns, or its first `width` characters; A (width 0):
// the whole text.
std::string formatText(std::string_view text, int width);
// Iw: right-aligned; `width` asterisks when the digits and sign do not fit.
std::string formatInteger(std::int16_t value, int width);
// Fw.d: rounded half up on the exact decimal value of `value`, no integer digit below 1 in
// magnitude, no sign when the rounded value is zero, right-aligned; `width` asterisks when it does
// not fit or when the value is infinite or not a number.
std::string formatFixed(float value, int width, int decimals);

// The characters of one field, `width` columns at most, taken from `line` at `pos`. A comma ends
// the field early and is used up; a field that runs its full width does not look behind itself.
// `pos` moves behind what was taken; columns behind the line are empty.
std::string_view takeField(std::string_view line, std::size_t& pos, int width);
// An Iw field: optional sign and digits, -32768..32767; nothing for a bad field. An empty field
// is 0.
std::optional<std::int16_t> readIntegerField(std::string_view field);
// An Fw.d field: sign, digits, one point, an exponent (E, e, D, d or a sign after the number),
// within single-precision range and rounded to the nearest float; nothing for a bad field.
// Without a point the value is divided by 10 to the power `decimals`. An empty field is 0.
std::optional<float> readRealField(std::string_view field, int decimals);

}  // namespace mivok::console
