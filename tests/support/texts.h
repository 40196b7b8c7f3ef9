#pragma once
// Texts of the dialogue that many checks expect, written out by hand as the teletype stream
// shows them (each line followed by "\n").

#include <string>
#include <string_view>

namespace mivok::support {

// The banner, shown once per run.
inline const std::string banner =
    "     Progr. MIVOK for simple transmission line transformers\n"
    "     ======================================================\n"
    "                  by Korvin Halvestad\n";

// The heading of the format step.
inline const std::string formatHeading =
    " \n"
    "Choose format of input and load impedance:\n"
    " \n";

// The table of formats, shown at every format step and before the generator format.
// clang-format off
inline constexpr std::string_view formatTableRows[] = {
    "    1    S11/dB      @S11/deg",
    "    2    S11 abs.    @S11/deg",
    "    3    Z/Ohm       @Z/deg  ",
    "    4    Y/mS        @Y/deg  ",
    "    5    R/Ohm       X/Ohm   ",
    "    6    G/mS        B/mS    ",
    "    7    Rp/Ohm      Cp/pF   ",
    "    8    Rs/Ohm      Ls/nH   ",
};
// clang-format on

inline const std::string formatTable = [] {
    std::string table;
    for (const std::string_view row : formatTableRows) {
        table += row;
        table += '\n';
    }
    return table;
}();

}  // namespace mivok::support
