#pragma once

#include "data/NewLevelData.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orbitune {

// What the game can play: the pool's disks in flight at once, how fast a person turns the
// ball and the ring's slots.
struct LevelLimits {
    size_t poolSize = 240;  // the scene tuning's pool
    // A quick drag: the ball turns 540 degrees per screen width.
    double turnDegreesPerSecond = 720.0;
    int ringSlots = 72;  // 5-degree slots of a full ring
};

enum class LevelProblemKind { Error, Warning };

struct LevelProblem {
    LevelProblemKind kind = LevelProblemKind::Error;
    std::string message;

    bool isError() const { return kind == LevelProblemKind::Error; }
    // "error: ..." or "warning: ...", as the tool prints and the loader logs it.
    std::string Text() const;
    bool operator==(const LevelProblem&) const = default;
};

// The checks of a level before it is played, shared by the level tool's validate and the
// game's loader. Errors: the game cannot play the level as meant (bad flight time or
// times, a disk list that disagrees with the lists, more disks in flight than the pool
// holds, nothing to play). Warnings: legal but not playable by a person (arrivals closer
// than the ball can turn between, obstacles all round the ring).
namespace LevelChecks {

std::vector<LevelProblem> Check(const NewLevelData& level, const LevelLimits& limits = {});

// The stored disk list against the one the lists give (an asset keeps both).
std::vector<LevelProblem> CheckStoredList(const NewLevelData& level);

bool HasErrors(const std::vector<LevelProblem>& problems);

// Logs each problem as "<where>: error: ..." (an error) or a warning.
void Log(const std::string& where, const std::vector<LevelProblem>& problems);

}  // namespace LevelChecks

}  // namespace orbitune
