#pragma once

#include "platform/Routine.h"

namespace orbitune {

class Component;

// The ball shop's button pulse, for as long as the button stays shown: every 3 s of game
// time it grows to 1.1 times its size over 0.5 s and shrinks back over 1 s.
struct ShopButtonPulse {
    static constexpr float CycleSeconds = 3.0f;

    static Routine Run(Component& button);
};

}  // namespace orbitune
