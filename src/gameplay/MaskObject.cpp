/*
 * Sets the render queue of its renderer's material once at start; without a renderer or material
 * it does nothing.
 */
#include "gameplay/MaskObject.h"

#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/Renderer.h"

namespace orbitune {

void MaskObject::Start() {
    auto* renderer = gameObject().GetComponent<Renderer>();
    if (!renderer) {
        return;
    }
    if (auto material = renderer->material()) {
        material->SetRenderQueue(RenderQueue);
    }
}

}  // namespace orbitune
