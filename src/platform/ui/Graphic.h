#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

namespace orbitune {

// Something an interface draws in its element's rectangle (image, picture, text): its
// tint, and whether it takes the pointer. A graphic that takes the pointer stops it from
// reaching what lies below (a pop-up's backdrop covers the screen under it). Showing or
// hiding it is its object's activation. Drawing comes with the interface renderer; this
// side keeps what the game writes.
class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace orbitune
