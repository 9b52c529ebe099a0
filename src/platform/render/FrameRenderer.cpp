#include "platform/render/FrameRenderer.h"

#include "platform/render/UiRenderer.h"

namespace orbitune {

FrameRenderer::FrameRenderer(const std::string& assetsDir)
    : _scene(assetsDir + "/shaders"),
      _ui(std::make_unique<UiRenderer>(_scene.shaders(), _scene.textures(), assetsDir)) {}

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::Draw(const Scene& scene, int width, int height, float frameSeconds) {
    _scene.shake = glm::ivec2(glm::round(shake));
    _scene.Render(scene, width, height, frameSeconds);
    _ui->brightness = _scene.style.brightness;
    _ui->Draw(scene, width, height);
    if (flash > 0.0f) {
        _ui->DrawFlash(width, height, flash);
    }
}

}  // namespace orbitune
