#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

#include <string_view>
#include <vector>

namespace orbitune {

// The game's colour tables, indexed by the fields of a colour set. Scene-set values
// (filled from assets/themes/palette.json); the code never writes them.
//
// Invariant: pipeColor and playerTrailColor have at least as many entries as
// ballColors (all three take the same ball-colour index); obstaclesColors has at least
// five (entry 4 also colours the diamond pick-ups). The lookups take the index as it
// comes, without wrapping; an index outside its table is an authoring error: it is
// logged and gives Color::Missing().
class ColorPalet : public Component {
  public:
    static inline ColorPalet* Instance = nullptr;

    static constexpr int kMinObstacleColors = 5;
    static constexpr int kDiamondObstacleColor = 4;

    std::vector<Color> ballColors;
    std::vector<Color> obstaclesColors;
    std::vector<Color> pipeColor;
    std::vector<Color> playerTrailColor;
    Color textEnabledColor = Color::White();
    Color textDisabledColor = Color(0.5f, 0.5f, 0.5f, 1.0f);

    void Awake() override;
    void OnDestroy() override;

    int BallColorsLength() const { return static_cast<int>(ballColors.size()); }
    int ObstacleColorsLength() const { return static_cast<int>(obstaclesColors.size()); }
    int PipeColorsLength() const { return static_cast<int>(pipeColor.size()); }

    Color GetBallColor(int index) const;
    Color GetObstacleColor(int index) const;
    Color GetPipeColor(int index) const;
    Color GetPlayerTrailColor(int index) const;

  private:
    static Color Lookup(const std::vector<Color>& table, int index, std::string_view tableName);
};

}  // namespace orbitune
