#pragma once

#include "platform/Component.h"
#include "platform/Tweens.h"

#include <glm/vec3.hpp>

namespace orbitune {

// Scales its element in whenever it is shown: from zero, after `delay` milliseconds,
// back to the scale it had when shown, over `duration` seconds with the easing
// `animationType`. The wait and the tween go on when the element is hidden meanwhile; shown
// again during the wait, it takes the zero scale as its target and so stays at zero.
class ScaleUpAnimation : public Component {
  public:
    ORBITUNE_CLONABLE(ScaleUpAnimation)

    // Scene-set.
    int32_t delay = 0;
    Ease animationType = Ease::OutBack;
    float duration = 0.3f;

    void OnEnable() override;
};

}  // namespace orbitune
