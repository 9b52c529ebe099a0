#pragma once

#include "platform/Collider.h"

namespace orbitune {

class SphereCollider : public Collider {
  public:
    ORBITUNE_CLONABLE(SphereCollider)

    SphereCollider() = default;
    SphereCollider(const SphereCollider&) = default;

    float radius = 0.5f;

    Shape shape() const override { return Shape::Sphere; }
    // Radius scaled by the largest axis of the object's world scale.
    float worldRadius() const;
};

}  // namespace orbitune
