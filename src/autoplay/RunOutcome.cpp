/*
 * Turns a run's outcome and counts into one line of text.
 */
#include "autoplay/RunOutcome.h"

#include <cstdio>

namespace orbitune {

const char* RunOutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Finished:
            return "finished";
        case RunOutcome::GameOver:
            return "gameover";
        case RunOutcome::Stopped:
            return "stopped";
        case RunOutcome::Stalled:
            return "stalled";
    }
    // Reached only by a value outside the enum.
    return "stalled";
}

// The wall time must stay the last field: DeterministicSummaryLine cuts the line from " wall_ms="
// to its end.
std::string SummaryLine(const RunSummary& s) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "summary: song=%d result=%s score=%d hits=%d misses=%d obstacles=%d health=%d "
                  "diamonds=%d frames=%lld wall_ms=%lld",
                  s.song, RunOutcomeName(s.outcome), s.score, s.hits, s.misses, s.obstacles,
                  s.health, s.diamonds, s.frames, s.wallMs);
    return line;
}

}  // namespace orbitune
