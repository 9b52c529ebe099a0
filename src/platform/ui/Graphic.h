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
    // A dark rim around its shape (every glyph of a text, the opaque part of a sprite), in
    // canvas units (0: none), so it stays readable over any picture behind it.
    float outlineWidth = 0.0f;
    Color outlineColor{0.02f, 0.03f, 0.08f, 0.9f};

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace orbitune
