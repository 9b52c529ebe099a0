#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

#include <string>

namespace orbitune {

// A flat sprite as a layered picture exports it: the sprite by name (the same names an
// interface Image takes), its tint, and its place in the layer stack (higher on top).
//
// Not drawn by itself: the interface renderer draws in hierarchy order, which a sorting
// order of its own would contradict. An import (the game's PsdImporter) turns sprite
// renderers into interface images, ordering their objects by sortingOrder.
class SpriteRenderer : public Component {
  public:
    ORBITUNE_CLONABLE(SpriteRenderer)

    std::string sprite;
    Color color = Color::White();
    int sortingOrder = 0;
};

}  // namespace orbitune
