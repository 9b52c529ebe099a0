#pragma once

#include "platform/Collider.h"

#include <array>

namespace orbitune {

// A box, turned and scaled with its object.
class BoxCollider : public Collider {
  public:
    ORBITUNE_CLONABLE(BoxCollider)

    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = default;

    // Edge lengths in the object's local space.
    glm::vec3 size{1.0f};

    Shape shape() const override { return Shape::Box; }

    // The box in world space: centre, unit axes and half edge lengths along them.
    struct WorldBox {
        glm::vec3 center;
        std::array<glm::vec3, 3> axes;
        glm::vec3 halfExtents;
    };
    WorldBox worldBox() const;
};

}  // namespace orbitune
