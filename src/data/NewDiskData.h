#pragma once

#include <cstdint>

namespace orbitune {

// One disk of a level, as built from the level's number lists. Plain data: the lanes
// and disk set-up read it; nothing changes it while a run plays.
struct NewDiskData {
    int32_t type = 0;            // handed on to the disk and its note
    int32_t color = 0;           // handed on to the disk
    int32_t supplyNumber = 0;    // obstacle areas on the ring
    int32_t supplySpace = 0;     // degrees of gap behind the score area and each obstacle
    int32_t areaAngle = 0;       // degrees of the score area; 360 makes a colour changer
    float rotation = 0.0f;       // turn about the pipe axis, degrees
    float rotationIndex = 0.0f;  // raw value of the rotation-speed list
    float timeStamp = 0.0f;      // song time in seconds at which the disk reaches the ball

    bool operator==(const NewDiskData&) const = default;
};

}  // namespace orbitune
