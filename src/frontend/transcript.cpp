#include "frontend/transcript.h"

#include <algorithm>
#include <vector>

#include "video/screen.h"

namespace mivok::frontend {

TranscriptTail::TranscriptTail(std::size_t keep) : keep_(keep < 1 ? 1 : keep) {}

void TranscriptTail::push(std::string line) {
    done_.push_back(std::move(line));
    while (done_.size() > keep_) {
        done_.pop_front();
    }
}

void TranscriptTail::text(std::string_view shown) {
    if (shown.empty()) {
        return;
    }
    // Empty lines count only once something follows them: the last lines shown are the last
    // ones with text, however many line advances came after.
    for (; blanks_ > 0; --blanks_) {
        push({});
    }
    // A record longer than any screen line is not worth keeping whole.
    current_.append(shown.substr(0, 512 - std::min<std::size_t>(current_.size(), 512)));
}

void TranscriptTail::lineAdvance() {
    if (current_.empty()) {
        blanks_ = std::min(blanks_ + 1, keep_);
        return;
    }
    push(std::move(current_));
    current_.clear();
}

void TranscriptTail::answer(std::string_view echoed) {
    text(echoed);
    lineAdvance();
}

std::string TranscriptTail::lastLines() const {
    std::vector<const std::string*> lines;
    for (const std::string& line : done_) {
        lines.push_back(&line);
    }
    if (!current_.empty()) {
        lines.push_back(&current_);
    }
    const std::size_t begin = lines.size() > keep_ ? lines.size() - keep_ : 0;
    std::string out;
    for (std::size_t i = begin; i < lines.size(); ++i) {
        for (const char c : *lines[i]) {
            out.push_back(video::shownChar(c));
        }
        out.push_back('\n');
    }
    return out;
}

}  // namespace mivok::frontend
