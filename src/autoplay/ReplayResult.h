#pragma once

#include "data/Replay.h"
#include "data/RunSummary.h"

#include <optional>
#include <string>

namespace orbitune {

// What playing a replay again gave.
struct ReplayResult {
    // Empty when the replay was played; else why it was refused or could not play.
    std::string error;
    // The summary line of the run played again, as the autoplay prints it.
    RunSummary summary;
    // The run as the game's recorder saw it when played again (its frames are the recorded
    // ones), and the replay's own claim.
    std::optional<RunSummary> result;
    std::optional<RunSummary> claim;

    bool played() const { return error.empty(); }
    // Played, and the result equals what the replay claims.
    bool matchesClaim() const { return played() && result && claim && result->SameRun(*claim); }
};

}  // namespace orbitune
