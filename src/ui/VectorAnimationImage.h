#pragma once

#include "platform/Component.h"

namespace orbitune {

// Plays the vector animation of its object whenever it is shown.
class VectorAnimationImage : public Component {
  public:
    ORBITUNE_CLONABLE(VectorAnimationImage)

    void OnEnable() override;
};

}  // namespace orbitune
