/*
 * Hands out collider ids from one process-wide counter and works out world centres on demand.
 */
#include "platform/Collider.h"

#include "platform/Transform.h"

#include <atomic>

namespace orbitune {

uint64_t Collider::NextId() {
    // Relaxed order is enough: only the distinctness of the values matters.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

glm::vec3 Collider::worldCenter() const {
    return transform().TransformPoint(center);
}

}  // namespace orbitune
