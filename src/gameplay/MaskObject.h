#pragma once

#include "platform/Component.h"

namespace orbitune {

// The mask's look: it draws after the ordinary transparent geometry.
class MaskObject : public Component {
  public:
    ORBITUNE_CLONABLE(MaskObject)

    static constexpr int RenderQueue = 3001;

    void Start() override;
};

}  // namespace orbitune
