#pragma once

#include "platform/Component.h"
#include "themes/ThemeTargets.h"

#include <memory>

namespace orbitune {

class Material;
class Transform;

// The main pipe. Its texture scrolls (shader property "_ScrollSpeed") to suggest speed;
// the object itself never moves.
class Pipe : public Component, public PipeSurface {
  public:
    static constexpr float DistanceLimit = 257.1804f;
    // Scroll of the texture per second while moving.
    static constexpr float ScrollPerSecond = 0.5f;

    // The pipe renderer's material instance (taken at creation and by SetMaterial).
    std::shared_ptr<Material> PipeMaterial;
    float Texture_Offset = 0.0f;
    float moveamount = 0.0f;
    Transform* otherPipe = nullptr;

    void Awake() override;

    // Starts (true) or stops (false) the texture scroll.
    void TogglePipeMovement(bool status) override;
    // Re-reads the renderer's current material.
    void SetMaterial() override;
};

}  // namespace orbitune
