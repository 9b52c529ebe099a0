#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

namespace orbitune {

class Scene;

// How a camera clears the picture before drawing the scene.
enum class CameraClearFlags {
    Skybox,      // the scene's sky material (RenderSettings::skybox), or the
                 // background colour when there is none
    SolidColor,  // the camera's background colour
};

// A view of the scene from its object's transform, looking down its local +z.
// The main camera is the first active and enabled camera on an object tagged
// "MainCamera" (Camera::main).
class Camera : public Component {
  public:
    ORBITUNE_CLONABLE(Camera)

    static constexpr const char* kMainCameraTag = "MainCamera";

    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color(0.05f, 0.05f, 0.1f, 1.0f);
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 2000.0f;

    // The scene's main camera, or null.
    static Camera* main(const Scene& scene);
};

}  // namespace orbitune
