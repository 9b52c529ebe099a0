#pragma once

#include "platform/Component.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace orbitune {

// A physics volume on a scene object. The object's tag and layer identify it to others.
// Pairs in which at least one collider is a trigger raise enter events through the
// scene's PhysicsWorld. Disabling the component removes the volume.
class Collider : public Component {
  public:
    enum class Shape { Sphere, Box };

    Collider() : _id(NextId()) {}
    // A copy is a new volume with its own identity.
    Collider(const Collider& other)
        : Component(other), center(other.center), isTrigger(other.isTrigger), _id(NextId()) {}

    // Centre of the volume in the object's local space.
    glm::vec3 center{0.0f};
    bool isTrigger = false;

    virtual Shape shape() const = 0;
    // World-space centre of the volume.
    glm::vec3 worldCenter() const;
    // Unique per collider, never reused; the physics world keys its overlaps by it.
    uint64_t id() const { return _id; }

  private:
    static uint64_t NextId();

    uint64_t _id;
};

}  // namespace orbitune
