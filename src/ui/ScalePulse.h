#pragma once

#include "platform/Tweens.h"

namespace orbitune {

class Component;

// One beat of a pulsing element: a scale tween of the owner's object up to `peak` on all
// axes and, once that ends, back to unit scale.
struct ScalePulse {
    float peak = 1.1f;
    float upSeconds = 0.5f;
    float downSeconds = 1.0f;
    Ease ease = Ease::InOutSine;

    void Start(Component& owner) const;
};

}  // namespace orbitune
