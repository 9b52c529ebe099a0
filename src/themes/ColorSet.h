#pragma once

#include <cstdint>
#include <string>

namespace orbitune {

// One colour set: indices into the palette tables (ColorPalet), the pipe material and
// the sky materials. Plain data; copied field by field. The current set of
// ColorSelector is held by shared_ptr because it may be the very entry of the list.
struct ColorSet {
    int32_t playerColor = 0;        // ballColors, pipeColor, playerTrailColor
    int32_t obstacleColorOne = 0;   // obstaclesColors: the disks' first obstacle colour
    int32_t obstacleColorTwo = 0;   // obstaclesColors: the disks' second obstacle colour
    int32_t pipeMaterialIndex = 0;  // 0 also paints the side pipes with the pipe colour
    int32_t skyboxIndex = -1;       // sky material; -1: no sky

    // Equal when all five fields are equal.
    bool operator==(const ColorSet&) const = default;

    // "{playerColor, obstacleColorOne, obstacleColorTwo, pipeMaterialIndex, skyboxIndex}"
    std::string ToString() const;
};

}  // namespace orbitune
