#pragma once
// `mivok design --medium`: the designs made in a medium. A cable makes only lines and stubs of
// its own Zo; a lossy medium's circuits 31 and 32 are designed with the loss; every design gets
// its physical lines.

#include <optional>
#include <string>

#include "commands/report.h"
#include "commands/subcommands.h"

namespace mivok::commands {

// Reads --medium and --feed (none without --medium), checks the settings they rule out, gives a
// cable's Zo to the lines and stubs, and puts the load behind the feed. After the terminations
// and the settings are read; false with `error` set.
bool readDesignMedium(const DesignOptions& o, double feedOhm, DesignReport& report,
                      std::string& error);

// After the designs are found: the physical lines of each, the designs with loss, and the
// designs a cable cannot make moved to those without a solution.
void designInMedium(DesignReport& report);

// Whether design k was designed with the medium's loss (or the medium is lossless).
bool designedWithLoss(const DesignReport& report, std::size_t k);

}  // namespace mivok::commands
