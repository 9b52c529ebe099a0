#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

namespace orbitune {

// An interface image: its tint and how much of it is filled (0..1, for progress bars and
// radial countdowns). Showing or hiding it is its object's activation. Drawing comes with
// the interface renderer; this side keeps what the game writes.
class Image : public Component {
  public:
    ORBITUNE_CLONABLE(Image)

    float fillAmount = 1.0f;
    Color color = Color::White();
};

}  // namespace orbitune
