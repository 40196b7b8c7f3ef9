// The console layer: compiling a layout, the format pass of the result header (the widest record
// set of the program: labels, six fixed-point fields, an integer), and the field reader on the
// kinds of answer a user types.

#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "console/layout.h"
#include "console/line_source.h"
#include "dialogue/result_frame.h"
#include "model/design_state.h"
#include "video/screen.h"

namespace {

using mivok::console::Console;
using mivok::console::Layout;

constexpr const char* headerLayout =
    "(' Input ',A8,'=',F6.1,3X,A8,'=',F6.1/' Load  ',A8,'=',     F6.1,3X,A8,'=',F6.1"
    "//6X,'Circuit',I3,9X,'f=',F6.3,' GHz')";

// The same typed line for ever: the reader is measured, not the script.
class RepeatingSource : public mivok::console::LineSource {
public:
    explicit RepeatingSource(std::string line) : line_(std::move(line)) {}
    mivok::console::TypedLine readLine(mivok::video::Screen&) override {
        return {mivok::console::LineStatus::line, line_};
    }

private:
    std::string line_;
};

void compileLayout(benchmark::State& state) {
    for (auto _ : state) {
        Layout layout(headerLayout);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(compileLayout);

mivok::model::DesignState headerState() {
    mivok::model::DesignState s;
    s.terminations.inputFormat = 3;
    s.terminations.loadFormat = 7;
    s.terminations.inputValues = {70.7f, -30.25f};
    s.terminations.loadValues = {1234.5f, 0.35f};
    s.frequency.frequencyGHz = 2.45f;
    return s;
}

// The record writer alone, on the text screen (it scrolls now and then, as a long session does).
void resultHeaderRecords(benchmark::State& state) {
    static const Layout header(headerLayout);
    const mivok::model::DesignState s = headerState();
    const auto& t = s.terminations;
    const auto& labels = s.formatLabels;
    const mivok::model::int16 circuit = 22;
    mivok::video::Screen screen;
    RepeatingSource source("");
    Console console(screen, source);
    for (auto _ : state) {
        console.write(
            header,
            {labels.label(t.inputFormat, 1), t.inputValues[0], labels.label(t.inputFormat, 2),
             t.inputValues[1], labels.label(t.loadFormat, 1), t.loadValues[0],
             labels.label(t.loadFormat, 2), t.loadValues[1], circuit, s.frequency.frequencyGHz});
    }
    benchmark::DoNotOptimize(screen.revision());
}
BENCHMARK(resultHeaderRecords);

// One record of one item, to weigh a fixed-point field (exact decimal rounding) against an
// integer and a text.
void oneFieldRecord(benchmark::State& state, const char* layoutText, mivok::console::Item item) {
    const Layout layout(layoutText);
    mivok::video::Screen screen;
    RepeatingSource source("");
    Console console(screen, source);
    for (auto _ : state) {
        console.write(layout, {item});
    }
    benchmark::DoNotOptimize(screen.revision());
}
BENCHMARK_CAPTURE(oneFieldRecord, fixed, "(1X,F6.1)", 70.7f);
BENCHMARK_CAPTURE(oneFieldRecord, fixed_large, "(1X,F6.1)", 3.0e38f);
BENCHMARK_CAPTURE(oneFieldRecord, integer, "(1X,I3)", mivok::model::int16{22});
BENCHMARK_CAPTURE(oneFieldRecord, text, "(1X,A8)", std::string_view("R/Ohm   "));

// The whole header as a result screen opens it: the graphics screen cleared, then the records
// drawn in 8 x 8 cells.
void showResultHeader(benchmark::State& state) {
    const mivok::model::DesignState s = headerState();
    const mivok::model::int16 circuit = 22;
    mivok::video::Screen screen;
    RepeatingSource source("");
    Console console(screen, source);
    for (auto _ : state) {
        mivok::dialogue::showResultHeader(console, screen, s, circuit);
    }
    benchmark::DoNotOptimize(screen.revision());
}
BENCHMARK(showResultHeader);

// One read of "(2F10.0)" or "(2I4)": the echo, the line end, the fields.
void readAnswer(benchmark::State& state, const char* layoutText, std::string line) {
    const Layout layout(layoutText);
    mivok::video::Screen screen;
    RepeatingSource source(std::move(line));
    Console console(screen, source);
    float a = 0;
    float b = 0;
    mivok::model::int16 i = 0;
    mivok::model::int16 j = 0;
    const bool reals = layoutText[2] == 'F';
    for (auto _ : state) {
        const auto outcome =
            reals ? console.read(layout, {&a, &b}) : console.read(layout, {&i, &j});
        benchmark::DoNotOptimize(outcome);
    }
    benchmark::DoNotOptimize(a + b + static_cast<float>(i + j));
}
BENCHMARK_CAPTURE(readAnswer, empty_reals, "(2F10.0)", "");
BENCHMARK_CAPTURE(readAnswer, two_reals, "(2F10.0)", "50,25");
BENCHMARK_CAPTURE(readAnswer, exponents, "(2F10.0)", "1.5-3     -2.5E+3");
BENCHMARK_CAPTURE(readAnswer, bad_real, "(2F10.0)", "5O,25");
BENCHMARK_CAPTURE(readAnswer, two_integers, "(2I4)", "   5   6");
BENCHMARK_CAPTURE(readAnswer, long_line, "(2F10.0)", std::string(126, '7'));

}  // namespace

BENCHMARK_MAIN();
