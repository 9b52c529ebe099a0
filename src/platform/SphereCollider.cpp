/*
 * Takes the scale's absolute values, so a mirrored axis counts by its size alone.
 */
#include "platform/SphereCollider.h"

#include "platform/Transform.h"

#include <algorithm>
#include <cmath>

namespace orbitune {

float SphereCollider::worldRadius() const {
    glm::vec3 s = glm::abs(transform().lossyScale());
    return radius * std::max({s.x, s.y, s.z});
}

}  // namespace orbitune
