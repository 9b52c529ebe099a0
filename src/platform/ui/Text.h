#pragma once

#include "platform/ui/Graphic.h"

#include <string>

namespace orbitune {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A text label: the string it shows, in its element's rectangle. Labels do not take the
// pointer unless told to (a label on a button lets the press through to the button).
class Text : public Graphic {
  public:
    ORBITUNE_CLONABLE(Text)

    Text() { raycastTarget = false; }

    std::string text;
    // Font asset name; empty is the game's default font.
    std::string font;
    // Height of a line in canvas units.
    float fontSize = 48.0f;
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // A dark rim around every glyph, in canvas units (0: none), so a label stays readable
    // over any picture behind it.
    float outlineWidth = 0.0f;
    Color outlineColor{0.02f, 0.03f, 0.08f, 0.9f};
};

}  // namespace orbitune
