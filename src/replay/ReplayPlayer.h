#pragma once

#include "autoplay/ReplayResult.h"
#include "data/Replay.h"

#include <string>
#include <string_view>

namespace orbitune {

// Plays replays again with the game's own simulation, headless on the virtual clock, each
// in a data folder of its own: the same replay always gives the same result, which is
// what the replay claims when it was recorded by this game from the same inputs.
class ReplayPlayer {
  public:
    struct Options {
        // The game's assets; empty: where the game finds them (ORBITUNE_ASSETS, or beside
        // the executable).
        std::string assetsDir;
    };

    // A replay file's bytes: read, checked against this game and its level, and played.
    // A file that is not a replay of this game gives the reason in ReplayResult::error.
    static ReplayResult Play(std::string_view bytes, const Options& options);
    static ReplayResult Play(std::string_view bytes) { return Play(bytes, Options{}); }
    static ReplayResult Play(const Replay& replay, const Options& options);
};

}  // namespace orbitune
