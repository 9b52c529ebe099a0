#pragma once

#include "platform/ui/Graphic.h"

#include <string>

namespace orbitune {

enum class ImageType {
    Simple,  // the sprite stretched over the rectangle
    Sliced,  // nine-slice: corners kept, edges and centre stretched
    Filled,  // only the part given by fillAmount and fillMethod
};

enum class FillMethod {
    Horizontal,  // from the left edge (fillOrigin 0) or the right (1)
    Vertical,    // from the bottom (fillOrigin 0) or the top (1)
    Radial360,   // a pie from the top (fillOrigin 0), clockwise unless told otherwise
};

// An interface image: a sprite by name, its tint, and how much of it is filled (0..1, for
// progress bars and radial countdowns; only drawn partly when type is Filled).
class Image : public Graphic {
  public:
    ORBITUNE_CLONABLE(Image)

    // Name of the sprite asset; empty draws a plain rectangle in `color`.
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1.0f;
    bool preserveAspect = false;
};

}  // namespace orbitune
