#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbitune {

// How a run ended.
enum class RunOutcome {
    Finished,  // the song played to its end: the finish screen
    GameOver,  // health ran out: the game-over screen
    Stopped,   // the run was left, --frames ran out first, or the window was closed
    Stalled,   // neither screen came within the song's length and ten seconds
};

// The word the summary line and a replay's claim use: "finished", "gameover", "stopped",
// "stalled".
const char* RunOutcomeName(RunOutcome outcome);
// The outcome a word names; none for another word.
std::optional<RunOutcome> ParseRunOutcome(std::string_view name);

// What a run came to: the numbers of its summary line, which a replay also claims.
struct RunSummary {
    int song = 0;
    RunOutcome outcome = RunOutcome::Stalled;
    int score = 0;
    int hits = 0;
    int misses = 0;
    int obstacles = 0;
    int health = 0;
    // The stored diamond total at the run's end.
    int diamonds = 0;
    long long frames = 0;
    // How long it took; no part of the run itself.
    long long wallMs = 0;

    // The same run: every number but the wall time.
    bool SameRun(const RunSummary& other) const;
    bool operator==(const RunSummary&) const = default;
};

// "summary: song=0 result=finished score=92 hits=92 misses=0 obstacles=0 health=7
// diamonds=100 frames=6458 wall_ms=16", on one line.
std::string SummaryLine(const RunSummary& summary);
// The summary line without its wall time, which is the same whenever the run is the same.
std::string DeterministicSummaryLine(const RunSummary& summary);

}  // namespace orbitune
