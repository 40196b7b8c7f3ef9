#pragma once
// Numbers as text, for people and for files, in one place: every writer of the program (the
// commands' tables, JSON and CSV, the Touchstone files, the netlists, the plots' labels and the
// messages) forms its numbers here.
//
// A solver's value is a float and is written as the shortest decimal that reads back as the
// same float (124.19, not 124.19000244140625); a value computed in double is written with 17
// significant digits, or as the shortest decimal that reads back as the same double.

#include <string>

namespace mivok::text {

// `value` stored as a float: the nearest float, or an infinity beyond the float's range (where a
// plain conversion would be undefined).
float toFloat(double value);

// The shortest decimal of `value` that reads back as the same float, in plain digits from 1e-4
// to 1e15, with an exponent beyond; "inf", "-inf" or "nan" where it is not finite; a -0 is 0.
std::string floatText(float value);

// The double nearest to that decimal, for JSON: written back by a JSON writer as the same
// short decimal.
double floatAsDecimal(float value);

// `value` with 17 significant digits (as printf's %.17g); "inf", "-inf" or "nan" where it is
// not finite; a -0 is 0.
std::string doubleText(double value);
void appendDoubleText(std::string& out, double value);

// The shortest decimal that reads back as the same double, in plain digits from 1e-4 to 1e15,
// with an exponent beyond (for echoing numbers as given, in messages, and in the CSV); "inf",
// "-inf" or "nan" where it is not finite; a -0 is 0.
std::string shortDoubleText(double value);
void appendShortDoubleText(std::string& out, double value);

// The shortest decimal that reads back as the same double, in to_chars' own choice of form
// (5e+08, 0.25): for files whose readers take any form.
std::string shortestText(double value);

// As JSON writes a double: the shortest form with ".0" on a whole number; null where it is not
// finite.
void appendJsonNumber(std::string& out, double value);

// 17 significant digits in exponent form (as printf's %.16e): every row of a Touchstone file
// the same width.
void appendScientific(std::string& out, double value);

// `value` with at most `digits` significant digits, as printf's %.<digits>g.
std::string significantText(double value, int digits);

// The unit a frequency is shown in: GHz from 1 GHz, MHz from 1 MHz, kHz from 1 kHz, else Hz.
struct FrequencyUnit {
    double hertz;
    const char* name;
};
FrequencyUnit frequencyUnit(double hertz);

// A frequency in its unit: "2.4 GHz", "915 MHz".
std::string frequencyText(double hertz);

}  // namespace mivok::text
