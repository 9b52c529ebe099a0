/*
 * Prints a colour set's five indices; doubled braces in the format give literal ones.
 */
#include "themes/ColorSet.h"

#include <fmt/format.h>

namespace orbitune {

std::string ColorSet::ToString() const {
    return fmt::format("{{{}, {}, {}, {}, {}}}", playerColor, obstacleColorOne, obstacleColorTwo,
                       pipeMaterialIndex, skyboxIndex);
}

}  // namespace orbitune
