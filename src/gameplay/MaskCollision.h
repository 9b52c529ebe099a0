#pragma once

#include "platform/Component.h"
#include "platform/TriggerListener.h"

namespace orbitune {

// On the mask: disarms arcs it touches by disabling their box collider.
class MaskCollision : public Component, public TriggerListener {
  public:
    ORBITUNE_CLONABLE(MaskCollision)

    static constexpr const char* ArcLayerName = "Arc";

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace orbitune
