#pragma once

#include "autoplay/RunOutcome.h"
#include "data/Replay.h"

#include <optional>
#include <string>

namespace orbitune {

// What playing a replay again gave.
struct ReplayResult {
    // Empty when the replay was played; else why it was refused or could not play.
    std::string error;
    // The summary line of the run played again, as the autoplay prints it.
    RunSummary summary;
    // The run as the game's recorder saw it when played again, and the replay's own claim.
    std::optional<ReplayClaim> result;
    std::optional<ReplayClaim> claim;

    bool played() const { return error.empty(); }
    // Played, and the result equals what the replay claims.
    bool matchesClaim() const { return played() && result && claim && *result == *claim; }
};

// The summary line without its wall time, which is the same whenever the run is the same.
std::string DeterministicSummaryLine(const RunSummary& summary);

}  // namespace orbitune
