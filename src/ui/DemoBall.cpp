#include "ui/DemoBall.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSelector.h"

#include <glm/gtc/quaternion.hpp>

namespace orbitune {

void DemoBall::Awake() {
    _meshRenderer = gameObject().GetComponent<Renderer>();
}

void DemoBall::FixedUpdate() {
    const float degrees = DegreesPerSecond * time().fixedDeltaTime();
    transform().SetLocalRotation(transform().localRotation() *
                                 glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
}

void DemoBall::ChangeMaterialUsingIndex(int index) {
    if (!_meshRenderer) {
        _meshRenderer = gameObject().GetComponent<Renderer>();
    }
    if (!_meshRenderer || index < 0 || static_cast<size_t>(index) >= allMaterials.size()) {
        Log::Warning("DemoBall: no material for skin " + std::to_string(index));
        return;
    }
    _meshRenderer->SetMaterial(allMaterials[static_cast<size_t>(index)]);
    if (static_cast<size_t>(index) < allMeshes.size()) {
        _meshRenderer->mesh = allMeshes[static_cast<size_t>(index)];
    }
    // The renderer's own instance: the skin's asset stays as the ball wears it.
    if (std::shared_ptr<Material> material = _meshRenderer->material()) {
        material->SetColor("_Color", ShownColour());
    }
}

// The ball as the player will wear it: every skin takes the palette's ball colour of the
// current colour set. The scene's colour (white in the layout) only stands in without a
// palette; written over the skins' colours, it showed every preview white.
Color DemoBall::ShownColour() const {
    const ColorPalet* palette = ColorPalet::Instance;
    const ColorSelector* selector = ColorSelector::Instance;
    if (!palette || !selector || palette->BallColorsLength() == 0) {
        return colorToApply;
    }
    return palette->GetBallColor(selector->currentColorSet->playerColor);
}

}  // namespace orbitune
