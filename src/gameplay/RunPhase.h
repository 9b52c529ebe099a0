#pragma once

namespace orbitune {

// Where a run stands. The run state (GameManager) holds it and shows it through the flags
// the rules read; only the run's verbs (Run) change it.
enum class RunPhase {
    Idle,          // no run: the menus, before the first run, after a reset
    Running,       // a run in progress
    CountingDown,  // lost: the game-over countdown runs
    Recovering,    // a continue: the run goes on, held still until the song resumes
    Finished,      // the song played to its end
};

}  // namespace orbitune
