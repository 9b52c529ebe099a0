#pragma once

#include "platform/Component.h"

#include <glm/vec3.hpp>

namespace orbitune {

// Slides its element from startingPosition to destinationPosition (anchored positions in
// the parent's layout space): each frame covers the fraction duration x frame time of the
// way still left, so a larger duration is a faster slide. It ends within 0.1 of the
// destination, whose third value must be 0 (the distance is measured in three axes from a
// point at z 0).
class MovementAnimation : public Component {
  public:
    ORBITUNE_CLONABLE(MovementAnimation)

    static constexpr float ArrivalDistance = 0.1f;

    // Scene-set.
    glm::vec3 startingPosition{0.0f};
    glm::vec3 destinationPosition{0.0f};
    float duration = 5.0f;
    bool showAnimationOnEnable = false;

    void ShowAnimation();
    bool isMoving() const { return _moving; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    Routine Slide();

    bool _moving = false;
};

}  // namespace orbitune
