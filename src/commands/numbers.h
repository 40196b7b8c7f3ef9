#pragma once
// How the commands write numbers: the program's number-to-text module, under the names the
// commands use.

#include "text/numbers.h"

namespace mivok::commands {

using text::appendDoubleText;
using text::appendJsonNumber;
using text::appendShortDoubleText;
using text::doubleText;
using text::floatAsDecimal;
using text::floatText;
using text::shortDoubleText;
using text::toFloat;

}  // namespace mivok::commands
