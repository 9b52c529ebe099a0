#pragma once

#include "platform/Component.h"
#include "platform/TriggerListener.h"

namespace orbitune {

class Renderer;

// Hides its target renderer when the mask (a collider tagged "Mask") enters its volume.
class InvisibleCollider : public Component, public TriggerListener {
  public:
    ORBITUNE_CLONABLE(InvisibleCollider)

    static constexpr const char* MaskTag = "Mask";

    // Scene-set.
    Renderer* targetMeshRenderer = nullptr;

    void OnTriggerEnter(Collider& other) override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
