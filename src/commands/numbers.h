#pragma once
// How the commands write numbers. A solver's value is a float and is written as the shortest
// decimal that reads back as the same float (124.19, not 124.19000244140625); a value computed
// in double is written with 17 significant digits.

#include <string>

namespace mivok::commands {

// `value` stored as a float: the nearest float, or an infinity beyond the float's range (where a
// plain conversion would be undefined).
float toFloat(double value);

// The shortest decimal of `value` that reads back as the same float; "inf", "-inf" or "nan"
// where it is not finite.
std::string floatText(float value);

// The double nearest to that decimal, for JSON: written back by a JSON writer as the same
// short decimal.
double floatAsDecimal(float value);

// `value` with 17 significant digits; "inf", "-inf" or "nan" where it is not finite.
std::string doubleText(double value);
// The same appended to `out`, for the rows of a sweep.
void appendDoubleText(std::string& out, double value);

// The shortest decimal that reads back as the same double (for echoing numbers as given).
std::string shortDoubleText(double value);

}  // namespace mivok::commands
