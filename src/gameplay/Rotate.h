#pragma once

#include "platform/Component.h"

#include <glm/vec3.hpp>

namespace orbitune {

// A decoration spinning about the world y axis at 100 degrees per second.
class Rotate : public Component {
  public:
    ORBITUNE_CLONABLE(Rotate)

    static constexpr float DegreesPerSecond = 100.0f;

    // World Euler angles in degrees, taken before the first frame.
    glm::vec3 angle{0.0f};

    void Start() override;
    void Update() override;
};

}  // namespace orbitune
