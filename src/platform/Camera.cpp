/*
 * Looks the main camera up by scanning the scene's cameras on each call; nothing is cached, so tag
 * and activity changes show at once.
 */
#include "platform/Camera.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace orbitune {

Camera* Camera::main(const Scene& scene) {
    for (Camera* camera : scene.FindObjectsOfType<Camera>()) {
        if (camera->isActiveAndEnabled() && camera->gameObject().CompareTag(kMainCameraTag)) {
            return camera;
        }
    }
    return nullptr;
}

}  // namespace orbitune
