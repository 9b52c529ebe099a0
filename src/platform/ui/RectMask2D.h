#pragma once

#include "platform/Component.h"

namespace orbitune {

// Clips its element's descendants to its rectangle: what lies outside is neither drawn
// nor takes the pointer (a scrolling list's viewport).
class RectMask2D : public Component {
  public:
    ORBITUNE_CLONABLE(RectMask2D)
};

}  // namespace orbitune
