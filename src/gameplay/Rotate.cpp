/*
 * Accumulates a yaw angle scaled by frame time, so the spin speed doesn't depend on frame rate.
 */
#include "gameplay/Rotate.h"

#include "platform/Time.h"
#include "platform/Transform.h"

namespace orbitune {

void Rotate::Start() {
    angle = transform().eulerAngles();
}

void Rotate::Update() {
    angle.y += DegreesPerSecond * time().deltaTime();
    transform().SetEulerAngles(angle);
}

}  // namespace orbitune
