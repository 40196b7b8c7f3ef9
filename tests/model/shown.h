#pragma once
// What a fixed-point field with `decimals` decimals would show for a stored real: the exact
// value of the float rounded to that place, without a sign when the rounded value is zero.
// Results that the program states in rounded form are compared through this text, so that no
// double stands between the float and the expectation.

#include <charconv>
#include <string>

#include "model/real.h"

namespace mivok::model::testing {

inline std::string shown(real value, int decimals) {
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, end.ptr);
    if (text.size() > 1 && text[0] == '-' && text.find_first_of("123456789") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

}  // namespace mivok::model::testing
