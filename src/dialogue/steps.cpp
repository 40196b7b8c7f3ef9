// The step helpers that the stations share: a prompt and its answer with or without a resume
// point, the table of formats, the entry of a termination, and the way on after a synthesis
// result screen.

#include <array>

#include "console/layout.h"
#include "dialogue/steps.h"
#include "model/immittance.h"
#include "synthesis/driver.h"

namespace mivok::dialogue {

using console::Item;
using console::Layout;
using console::ReadOutcome;
using model::int16;

std::optional<Station> Steps::ask(const Layout& prompt, std::initializer_list<Item> items,
                                  const Layout& fields,
                                  std::initializer_list<console::Target> targets,
                                  Station resumePoint) {
    console_.write(prompt, items);
    switch (console_.read(fields, targets)) {
    case ReadOutcome::accepted: return std::nullopt;
    case ReadOutcome::resume: return resumePoint;
    case ReadOutcome::ended: return Station::end;
    }
    return Station::end;
}

bool Steps::askOnce(const Layout& prompt, std::initializer_list<Item> items, const Layout& fields,
                    std::initializer_list<console::Target> targets) {
    console_.write(prompt, items);
    return console_.readNoResume(fields, targets) == ReadOutcome::accepted;
}

void Steps::writeFormatTable() {
    static const Layout table("(I6,2A12)");
    std::array<Item, 24> items;
    for (int16 k = 1; k <= 8; ++k) {
        const auto row = static_cast<std::size_t>(3 * (k - 1));
        items[row] = k;
        items[row + 1] = state_.formatLabels.label(k, 1);
        items[row + 2] = state_.formatLabels.label(k, 2);
    }
    console_.write(table, items);
}

std::optional<Station> Steps::askTermination(std::string_view text, model::TerminationFormat format,
                                             std::array<model::real, 2>& values,
                                             Station resumePoint) {
    static const Layout prompt(R"((1X,A,' (',A8,','A8,') = '\))");
    static const Layout reals("(2F10.0)");
    const auto& labels = state_.formatLabels;
    return ask(prompt, {text, labels.label(format, 1), labels.label(format, 2)}, reals,
               {&values[0], &values[1]}, resumePoint);
}

Station Steps::enterTermination(std::string_view text, model::TerminationFormat format,
                                std::array<model::real, 2>& values, model::Immittance& immittance,
                                Station self, Station next) {
    if (auto other = askTermination(text, format, values, self)) {
        return *other;
    }
    model::toImmittance(values[0], values[1], format, state_.frequency.frequencyGHz, immittance);
    return next;
}

Station Steps::afterResult(ReadOutcome outcome) {
    if (outcome != ReadOutcome::accepted) {
        return Station::end;
    }
    // The solver has set synthCircuit to the screen just shown (10, 21, 22, 31 or 32).
    return stationFor(
        synthesis::stepAfterAnswer(state_.dialogue.synthCircuit, state_.dialogue.menuAnswer));
}

}  // namespace mivok::dialogue
