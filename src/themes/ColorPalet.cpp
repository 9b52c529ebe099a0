/*
 * Registers the component as the scene's palette from Awake to OnDestroy and answers colour
 * requests by table index. The four getters share one bounds-checked lookup and pass their table's
 * name along for its error line.
 */
#include "themes/ColorPalet.h"

#include "platform/Log.h"
#include "platform/SingleInstance.h"

#include <fmt/format.h>

namespace orbitune {

void ColorPalet::Awake() {
    ClaimSingleInstance(Instance, this);
}

void ColorPalet::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

Color ColorPalet::Lookup(const std::vector<Color>& table, int index, std::string_view tableName) {
    // The sign is tested before the cast to size_t. With five entries, 0 to 4 pass, while 5 and -1
    // give the missing colour.
    if (index < 0 || index >= static_cast<int>(table.size())) {
        Log::Error(fmt::format("ColorPalet: index {} is outside {} ({} entries)", index, tableName,
                               table.size()));
        return Color::Missing();
    }
    return table[static_cast<size_t>(index)];
}

Color ColorPalet::GetBallColor(int index) const {
    return Lookup(ballColors, index, "ballColors");
}

Color ColorPalet::GetObstacleColor(int index) const {
    return Lookup(obstaclesColors, index, "obstaclesColors");
}

Color ColorPalet::GetPipeColor(int index) const {
    return Lookup(pipeColor, index, "pipeColor");
}

Color ColorPalet::GetPlayerTrailColor(int index) const {
    return Lookup(playerTrailColor, index, "playerTrailColor");
}

}  // namespace orbitune
