#pragma once

#include "platform/Component.h"

namespace orbitune {

// Puts the Renderer of the same object on the interface: its mesh is drawn by the
// interface renderer inside this element's rectangle (fitted so its bounding sphere spans
// `fill` of the rectangle's smaller side), turned by the object's local rotation, instead
// of in the 3D scene. A preview model on a screen.
class UiModel : public Component {
  public:
    ORBITUNE_CLONABLE(UiModel)

    float fill = 0.8f;
};

}  // namespace orbitune
