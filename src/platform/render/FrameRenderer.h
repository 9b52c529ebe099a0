#pragma once

#include "platform/render/SceneRenderer.h"

#include <memory>
#include <string>

namespace orbitune {

class Scene;
class UiRenderer;

// One whole picture of the game: the 3D scene, then the interface on top. Used by the
// window backend and by the off-screen renderer alike. Needs a current GL context for its
// whole life; draws into the bound framebuffer.
class FrameRenderer {
  public:
    // assetsDir holds shaders/ and fonts/.
    explicit FrameRenderer(const std::string& assetsDir);
    ~FrameRenderer();

    void Draw(const Scene& scene, int width, int height, float frameSeconds);

    // A vibration shown on screen (VibrationCue): the scene pushed by `shake` pixels and
    // white laid over the whole picture at `flash` opacity.
    glm::vec2 shake{0.0f};
    float flash = 0.0f;

    SceneRenderer& scene() { return _scene; }
    UiRenderer& ui() { return *_ui; }

  private:
    SceneRenderer _scene;
    std::unique_ptr<UiRenderer> _ui;
};

}  // namespace orbitune
