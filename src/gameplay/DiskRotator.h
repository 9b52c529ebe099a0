#pragma once

#include "platform/Component.h"

namespace orbitune {

// A decoration turning slowly about the pipe axis (world z) through its own position.
class DiskRotator : public Component {
  public:
    ORBITUNE_CLONABLE(DiskRotator)

    static constexpr float DegreesPerSecond = 5.0f;

    void Update() override;
};

}  // namespace orbitune
