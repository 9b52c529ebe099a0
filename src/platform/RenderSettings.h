#pragma once

#include <memory>

namespace orbitune {

class Material;

// Scene-wide render state: the sky material that cameras with CameraClearFlags::Skybox
// draw behind the scene. An engine service: whoever builds the scene owns one and
// provides it (engine.Provide<RenderSettings>(&settings)); components reach it with
// engine().Get<RenderSettings>(). Each camera's clear mode and background colour live
// on the Camera component.
class RenderSettings {
  public:
    // Null: no sky material; a skybox camera then clears with its background colour.
    std::shared_ptr<Material> skybox;
};

}  // namespace orbitune
