#pragma once
// The engineer's notations of the command line: impedances (60-80j, 60-j80, 50, -j25, 1e3+2e2j),
// the eight termination formats with their two numbers written P,Q, frequencies with their unit
// (2.4GHz, 915MHz, 433.92e6). Each parser gives the value or the one line that says what is
// wrong and what was expected (without the leading "mivok: ").

#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "band/sweep.h"
#include "model/immittance.h"

namespace mivok::commands {

// A termination as given: a format (1..8) and its two numbers in that format's units. The
// R+jX notation is format 5.
struct Termination {
    model::TerminationFormat format = 5;
    model::real p = 0;
    model::real q = 0;
};

// The text as typed, for a message of one line: a control character (a line end typed into a
// quoted argument) is shown as its escape, \n or \x1b. inQuotes puts it in double quotes.
std::string typedText(std::string_view text);
std::string inQuotes(std::string_view text);

// The text in lower case (ASCII): keywords and units are read in any case.
std::string lower(std::string_view text);

// R + jX (Ohm) written as 60-80j, 60-j80, 50, -j25, 25j or 1e3+2e2j; blanks are ignored.
std::optional<std::complex<double>> parseImpedance(std::string_view original);

// A format by name (s11db, s11mag, zpolar, ypolar, rx, gb, rpcp, rsls) or number (1 to 8).
std::optional<model::TerminationFormat> parseFormat(std::string_view option, std::string_view text,
                                                    std::string& error);

// The name of format 1..8 ("rpcp"), and its two quantities with their units ("Rp/Ohm,Cp/pF").
std::string_view formatName(model::TerminationFormat format);
std::string formatQuantities(model::TerminationFormat format);

// A termination: with `format` 0 the R+jX notation, else two numbers P,Q in that format.
std::optional<Termination> parseTermination(std::string_view option, std::string_view text,
                                            model::TerminationFormat format, std::string& error);

// Two finite numbers written P,Q; `form` says what they are, e.g. "Zo,bo in Ohm and degrees,
// e.g. 50,90".
std::optional<std::pair<double, double>> parsePair(std::string_view option, std::string_view text,
                                                   std::string_view form, std::string& error);

// One finite number above 0; `form` as for parsePair.
std::optional<double> parsePositive(std::string_view option, std::string_view text,
                                    std::string_view form, std::string& error);

// An impedance level above 0 (a Zo for the designs, a reference) that single precision holds as
// a normal number, from 1.2e-38 to 3.4e38 Ohm; `form` as for parsePair.
std::optional<double> parseOhm(std::string_view option, std::string_view text,
                               std::string_view form, std::string& error);

// Two numbers P,Q: the Zo of an analysed line or stub, from 1e-15 to 1e15 Ohm (where the
// analyses' S-parameters stay finite), and a length in degrees (finite); with `bothOhm` two
// impedances (limits), each 0 or a normal number of single precision (1.2e-38 to 3.4e38 Ohm).
std::optional<std::pair<double, double>> parseOhmPair(std::string_view option,
                                                      std::string_view text, std::string_view form,
                                                      bool bothOhm, std::string& error);

// The frequencies a command computes at: from 1 Hz to 1e15 Hz.
inline constexpr double minFrequencyHz = 1;
inline constexpr double maxFrequencyHz = 1e15;

// A frequency in Hz, from minFrequencyHz to maxFrequencyHz: a number with a unit (Hz, kHz, MHz,
// GHz; k, M, G; M is mega) or a bare number of Hz from 1 kHz on. A bare number below 1 kHz is taken
// for a forgotten unit.
std::optional<double> parseFrequency(std::string_view option, std::string_view original,
                                     std::string& error);

// A band for --sweep, START:STOP[:N] (N points, 201 without it), each end a frequency as
// parseFrequency reads it.
std::optional<band::Sweep> parseSweep(std::string_view text, std::string& error);

// A frequency for people: "2.4 GHz", "915 MHz", "50 Hz".
std::string frequencyText(double hertz);

}  // namespace mivok::commands
