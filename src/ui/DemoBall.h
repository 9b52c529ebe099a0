#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace orbitune {

class Material;
class Renderer;

// The ball shop's preview: the chosen skin drawn as a 3D ball in the screen (its renderer
// is drawn by the interface in this element's rectangle), turning about its own vertical
// axis at 250 degrees per second.
class DemoBall : public Component {
  public:
    ORBITUNE_CLONABLE(DemoBall)

    static constexpr float DegreesPerSecond = 250.0f;

    // Scene-set: per skin index, its material and its mesh.
    std::vector<std::shared_ptr<Material>> allMaterials;
    std::vector<std::string> allMeshes;
    Color colorToApply = Color::White();

    void ChangeMaterialUsingIndex(int index);

    void Awake() override;
    void FixedUpdate() override;

  private:
    Color ShownColour() const;

    Renderer* _meshRenderer = nullptr;
};

}  // namespace orbitune
