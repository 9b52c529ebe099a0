#pragma once

#include "platform/Component.h"

#include <vector>

namespace orbitune {

class Image;
class RectTransform;

// The game's stand-in creative for the local ad network's full-screen ads: a pulsing disc
// with three balls circling it, drawn in the overlay's creative area. It moves on the
// real clock, since game time stands still under an ad.
class AdCreative : public Component {
  public:
    static constexpr int OrbiterCount = 3;

    void Awake() override;
    void Update() override;

  private:
    GameObject* Element(const char* name, const glm::vec4& rect);

    Image* _disc = nullptr;
    std::vector<RectTransform*> _orbiters;
};

}  // namespace orbitune
