#include "console/line_source.h"

#include <utility>

namespace mivok::console {

std::string echoText(std::string_view typed) {
    std::string echoed;
    echoed.reserve(typed.size());
    for (const char c : typed) {
        echoed += c == '\t' ? ' ' : video::shownChar(c);
    }
    return echoed;
}

ScriptedSource::ScriptedSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}

TypedLine ScriptedSource::readLine(video::Screen& screen) {
    (void)screen;
    if (next_ >= lines_.size()) {
        return TypedLine{LineStatus::endOfInput, {}};
    }
    const std::string& line = lines_[next_++];
    return TypedLine{LineStatus::line, line.substr(0, maxLineLength)};
}

}  // namespace mivok::console
