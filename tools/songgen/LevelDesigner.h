#pragma once

#include "Score.h"
#include "SongStyle.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orbitune::songgen {

// One disk as it goes into the level's number lists.
struct DiskPlan {
    int timeMs = 0;
    int type = 1;
    int color = 0;
    int supplyNumber = 0;
    int supplySpace = 0;
    int areaAngle = 180;
    int rotation = 0;
    int rotationIndex = 0;
    double difficulty = 0.0;
};

struct LevelStats {
    int disks = 0;
    int colourChangers = 0;
    int minGapMs = 0;
    std::array<int, 4> supplyNumbers{};  // disks per obstacle count (as written in the record)
    int minArea = 360;
    int maxArea = 0;
    double maxTurnDegrees = 0.0;  // largest turn between two positional disks
    double maxTurnRate = 0.0;     // degrees per second that turn demands
};

struct LevelDesign {
    std::vector<DiskPlan> disks;
    LevelStats stats;
};

inline constexpr int kMaxDisksPerLevel = 400;
inline constexpr double kMinDiskGapSeconds = 0.35;
// Lays disks on the song's own events: melody onsets, kicks, snares and chord changes, sparse
// at first and denser toward the end, with colour changers where sections begin. A run
// starts with the ball controller turned to `ballStartAngle` degrees about the pipe axis
// (the scene tuning's "ballStartAngle").
LevelDesign DesignLevel(const SongStyle& style, const Score& score, uint64_t seed,
                        double ballStartAngle);

// Ring angle the ball must sit at to meet the middle of a disk's score area.
double ScoreAreaCentre(int rotation, int areaAngle);

}  // namespace orbitune::songgen
