#pragma once

#include "platform/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace orbitune {

// Keeps the camera at a fixed place in the ball controller's frame, after the ball has
// turned, so the ball stays at the bottom of the screen and the tunnel turns around it.
// The camera is not the controller's child: the controller's children are its skins.
class CameraRig : public Component {
  public:
    Transform* target = nullptr;
    glm::vec3 offset{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};

    void Start() override { Follow(); }
    void LateUpdate() override { Follow(); }
    void Follow();
};

}  // namespace orbitune
