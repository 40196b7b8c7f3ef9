#pragma once
// The teletype stream that the program writes behind a pipe, kept in memory: the records'
// characters, "\n" for every line advance, and after each read the answer as echoed and "\n".
// Shared by the console, dialogue, corpus and fuzz checks and the benchmarks.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "video/screen.h"

namespace mivok::support {

class TeletypeRecorder : public console::ConsoleListener {
public:
    TeletypeRecorder() = default;
    // Also keeps a copy of `screen` as it stands at every wait for an answer.
    explicit TeletypeRecorder(const video::Screen& screen) : screen_(&screen) {}

    void text(std::string_view shown) override {
        transcript += shown;
        records += shown;
    }
    void lineAdvance() override {
        transcript += '\n';
        records += '\n';
    }
    void answer(std::string_view echoed) override {
        transcript += echoed;
        transcript += '\n';
        records += '\n';
        lastAnswer = echoed;
        ++answers;
    }
    void waiting() override {
        waitedAt.push_back(transcript.size());
        if (screen_ != nullptr) {
            screens.push_back(*screen_);
        }
    }

    std::string transcript;
    // The program's own text alone: each echoed answer is left out, its line end kept.
    std::string records;
    std::string lastAnswer;
    std::size_t answers = 0;
    std::vector<std::size_t> waitedAt;   // the length of the transcript at each wait
    std::vector<video::Screen> screens;  // with a screen given: the screen at each wait

private:
    const video::Screen* screen_ = nullptr;
};

}  // namespace mivok::support
