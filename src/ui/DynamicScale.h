#pragma once

#include "platform/Component.h"

#include <glm/vec3.hpp>

#include <vector>

namespace orbitune {

// Takes, before its first frame, the scale listed for the screen's ratio class.
class DynamicScale : public Component {
  public:
    ORBITUNE_CLONABLE(DynamicScale)

    // Scene-set: one scale per ratio class.
    std::vector<glm::vec3> allRatioScales;

    void Start() override;
};

}  // namespace orbitune
