#include "dialogue/dialogue_run.h"

namespace mivok::testing {

std::string stationList(const std::vector<Station>& stations) {
    std::string out;
    for (const Station s : stations) {
        out += dialogue::stationName(s);
        out += ' ';
    }
    return out;
}

}  // namespace mivok::testing
