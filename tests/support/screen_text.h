#pragma once
// Texts of the character grid as the checks compare them: rows without their trailing blanks.

#include <string>

#include "video/screen.h"

namespace mivok::support {

// `text` without its trailing blanks.
inline std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Row `row` of `screen` without its trailing blanks.
inline std::string trimmedRow(const video::Screen& screen, int row) {
    return trimmed(screen.rowText(row));
}

}  // namespace mivok::support
