#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <memory>

namespace orbitune {

class Texture;

// An interface picture drawn straight from a texture (a downloaded album cover), with the
// part of the texture shown (uvRect, 0..1).
class RawImage : public Graphic {
  public:
    ORBITUNE_CLONABLE(RawImage)

    std::shared_ptr<Texture> texture;
    UiRect uvRect{{0.0f, 0.0f}, {1.0f, 1.0f}};
    // Drawn at the texture's own proportions, centred in the rectangle, rather than
    // stretched to fill it.
    bool preserveAspect = false;
};

}  // namespace orbitune
