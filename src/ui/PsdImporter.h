#pragma once

#include "platform/Component.h"

namespace orbitune {

class SpriteRenderer;
class Transform;

// Turns an exported layer group into interface elements before its first frame. Every
// sprite renderer on this object and its active descendants, the last found first, moves
// its object to the sibling place of its sorting order (clamped to the first and last
// place), becomes an interface image of the same sprite and tint that does not take the
// pointer, and is removed. Then every direct child, active or not, is grown from layer
// units to canvas units: its rectangle's size and its position times 75.
//
// A layer without a rectangle gets one, placed at its local x and y, one layer unit square.
// A child without a rectangle only has its local position scaled. A layer whose object
// already shows a graphic keeps it and its sprite renderer, with a warning.
class PsdImporter : public Component {
  public:
    ORBITUNE_CLONABLE(PsdImporter)

    // Canvas units per layer unit.
    static constexpr float kUnitsPerLayerUnit = 75.0f;

    void Start() override;

  private:
    void ImportLayer(SpriteRenderer& layer);
    static void GrowToCanvasUnits(Transform& child);
};

}  // namespace orbitune
