/*
 * Places the camera in the target's frame; dividing offset by scale cancels TransformPoint's
 * multiplication.
 */
#include "scene/CameraRig.h"

#include "platform/Transform.h"

namespace orbitune {

void CameraRig::Follow() {
    if (!target) {
        return;
    }
    transform().SetPosition(target->TransformPoint(offset / target->lossyScale()));
    transform().SetRotation(target->rotation() * turn);
}

}  // namespace orbitune
