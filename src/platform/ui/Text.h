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
    // Set for labels whose text comes at run time (song names): a line wider than the
    // rectangle is drawn smaller, down to minFontSize, and what still does not fit ends
    // with an ellipsis. 0 keeps the text as it is, however wide.
    float minFontSize = 0.0f;

    bool fitsWidth() const { return minFontSize > 0.0f; }
};

}  // namespace orbitune
