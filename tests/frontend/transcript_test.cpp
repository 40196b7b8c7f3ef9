#include <string>

#include <gtest/gtest.h>

#include "frontend/transcript.h"

namespace mivok::frontend {
namespace {

TEST(TranscriptTail, KeepsHowTheRunEnded) {
    // As the console reports an answer that ends the run with the error report.
    TranscriptTail tail;
    tail.text("     Format of input, load = ");
    tail.answer("5,5");
    tail.text("Zo limits =");
    tail.answer("x");
    tail.lineAdvance();
    tail.text("? Error: Data format error in file USER");
    tail.lineAdvance();
    tail.text("  Error Code 1236, Status  000E");
    tail.lineAdvance();
    EXPECT_EQ(tail.lastLines(),
              "Zo limits =x\n"
              "\n"
              "? Error: Data format error in file USER\n"
              "  Error Code 1236, Status  000E\n");
}

TEST(TranscriptTail, StopLineAndNothingThatActsOnTheTerminal) {
    TranscriptTail tail(2);
    // 0x9b is the one-byte control sequence introducer of 8-bit terminals.
    tail.text("a \x1b[2J\x07 b\2332J");
    tail.lineAdvance();
    tail.text("Stop - Program terminated.");
    tail.lineAdvance();
    tail.lineAdvance();
    EXPECT_EQ(tail.lastLines(), "a ?[2J? b?2J\nStop - Program terminated.\n");
    EXPECT_EQ(TranscriptTail().lastLines(), "");
}

}  // namespace
}  // namespace mivok::frontend
