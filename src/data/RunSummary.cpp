/*
 * Gives a run's outcome its word and back, compares two results, and formats the summary line. The
 * words stand once, in the switch; parsing tries each listed outcome's word, so what is written
 * reads back as the same outcome. The deterministic line is cut from the full one.
 */
#include "data/RunSummary.h"

#include <array>
#include <cstdio>

namespace orbitune {
namespace {

// ParseRunOutcome searches only this list: an outcome left out could be written but not read back.
constexpr std::array kOutcomes = {RunOutcome::Finished, RunOutcome::GameOver, RunOutcome::Stopped,
                                  RunOutcome::Stalled};

}  // namespace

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
    // Reached only by a value that is no enumerator, such as one cast from a number.
    return "stalled";
}

std::optional<RunOutcome> ParseRunOutcome(std::string_view name) {
    for (RunOutcome outcome : kOutcomes) {
        if (name == RunOutcomeName(outcome)) {
            return outcome;
        }
    }
    return std::nullopt;
}

bool RunSummary::SameRun(const RunSummary& other) const {
    // With the wall times made equal, the defaulted == decides, so a field added to the struct is
    // compared too.
    RunSummary timed = other;
    timed.wallMs = wallMs;
    return *this == timed;
}

std::string SummaryLine(const RunSummary& s) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "summary: song=%d result=%s score=%d hits=%d misses=%d obstacles=%d health=%d "
                  "diamonds=%d frames=%lld wall_ms=%lld",
                  s.song, RunOutcomeName(s.outcome), s.score, s.hits, s.misses, s.obstacles,
                  s.health, s.diamonds, s.frames, s.wallMs);
    return line;
}

std::string DeterministicSummaryLine(const RunSummary& summary) {
    std::string line = SummaryLine(summary);
    // Cuts from the last " wall_ms=" on, so that field must stay last in the format.
    return line.substr(0, line.rfind(" wall_ms="));
}

}  // namespace orbitune
