#pragma once

#include "platform/Component.h"

namespace orbitune {

// A diamond pick-up: spins and drifts down the pipe toward negative z. It is not
// collected; it only passes by.
class Diamond : public Component {
  public:
    ORBITUNE_CLONABLE(Diamond)

    static constexpr float SpinDegreesPerFrame = 0.75f;
    // Obstacle colour entry used for every diamond.
    static constexpr int ColorIndex = 4;

    float speed = 0.0f;

    void Start() override;
    void Update() override;
};

}  // namespace orbitune
