/*
 * Cuts the wall-clock time off a summary line, so repeated runs compare equal.
 */
#include "autoplay/ReplayResult.h"

namespace orbitune {

std::string DeterministicSummaryLine(const RunSummary& summary) {
    std::string line = SummaryLine(summary);
    return line.substr(0, line.rfind(" wall_ms="));
}

}  // namespace orbitune
