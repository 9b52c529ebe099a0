/*
 * Draws a frame in layers: the scene, the interface over it, then an optional flash. The two
 * renderers share shaders and textures, and the interface calls back into the scene renderer to
 * draw models among its elements.
 */
#include "platform/render/FrameRenderer.h"

#include "platform/render/UiRenderer.h"

#include "platform/GameObject.h"
#include "platform/Renderer.h"
#include "platform/Transform.h"
#include "platform/ui/UiModel.h"

namespace orbitune {

// _scene must be built before _ui, which is handed its shaders and textures.
FrameRenderer::FrameRenderer(const std::string& assetsDir)
    : _scene(assetsDir + "/shaders"),
      _ui(std::make_unique<UiRenderer>(_scene.shaders(), _scene.textures(), assetsDir)) {
    _ui->drawModel = [this](const GameObject& object, glm::ivec4 pixels) {
        const Renderer* renderer = object.GetComponent<Renderer>();
        const UiModel* model = object.GetComponent<UiModel>();
        if (renderer && renderer->enabled() && model) {
            _scene.DrawModel(*renderer, object.transform().localRotation(), pixels, model->fill);
        }
    };
}

// Defined here, where UiRenderer is a complete type, as the unique_ptr needs to delete it.
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::Draw(const Scene& scene, int width, int height, float frameSeconds) {
    // Rounded because the scene takes its shake in whole pixels.
    _scene.shake = glm::ivec2(glm::round(shake));
    _scene.Render(scene, width, height, frameSeconds);
    _ui->brightness = _scene.style.brightness;
    _ui->Draw(scene, width, height);
    if (flash > 0.0f) {
        _ui->DrawFlash(width, height, flash);
    }
}

}  // namespace orbitune
