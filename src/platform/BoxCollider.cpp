/*
 * Derives an oriented world box from the object's current transform on every call and stores
 * nothing.
 */
#include "platform/BoxCollider.h"

#include "platform/Transform.h"

namespace orbitune {

BoxCollider::WorldBox BoxCollider::worldBox() const {
    const Transform& t = transform();
    glm::quat rotation = t.rotation();
    // The absolute value keeps a mirrored scale from giving negative extents: scale -2 and size 3
    // give 3.
    return WorldBox{t.TransformPoint(center),
                    {rotation * glm::vec3(1, 0, 0), rotation * glm::vec3(0, 1, 0),
                     rotation * glm::vec3(0, 0, 1)},
                    glm::abs(t.lossyScale() * size) * 0.5f};
}

}  // namespace orbitune
