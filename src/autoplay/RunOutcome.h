#pragma once

#include <string>

namespace orbitune {

// How an autoplayed run ended.
enum class RunOutcome {
    Finished,  // the song played to its end: the finish screen
    GameOver,  // health ran out: the game-over screen
    Stopped,   // --frames ran out first, or the window was closed
    Stalled,   // neither screen came within the song's length and ten seconds
};

// The word the summary line uses: "finished", "gameover", "stopped", "stalled".
const char* RunOutcomeName(RunOutcome outcome);

// What one summary line reports of a run.
struct RunSummary {
    int song = 0;
    RunOutcome outcome = RunOutcome::Stalled;
    int score = 0;
    int hits = 0;
    int misses = 0;
    int obstacles = 0;
    int health = 0;
    int diamonds = 0;
    long long frames = 0;
    long long wallMs = 0;
};

// "summary: song=0 result=finished score=92 hits=92 misses=0 obstacles=0 health=7
// diamonds=100 frames=6458 wall_ms=16", on one line.
std::string SummaryLine(const RunSummary& summary);

}  // namespace orbitune
