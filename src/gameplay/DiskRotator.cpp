#include "gameplay/DiskRotator.h"

#include "platform/Time.h"
#include "platform/Transform.h"

#include <glm/gtc/quaternion.hpp>

namespace orbitune {

void DiskRotator::Update() {
    // About the world z axis through its own position: only the orientation changes.
    float degrees = DegreesPerSecond * time().deltaTime();
    Transform& t = transform();
    t.SetRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)) * t.rotation());
}

}  // namespace orbitune
