/*
 * Restarts a 1.5 s pulse every 3 s, so the button rests half the time.
 */
#include "ui/ShopButtonPulse.h"

#include "ui/ScalePulse.h"

namespace orbitune {

Routine ShopButtonPulse::Run(Component& button) {
    const ScalePulse pulse{1.1f, 0.5f, 1.0f, Ease::InOutSine};
    for (;;) {
        pulse.Start(button);
        co_await WaitForSeconds(CycleSeconds);
    }
}

}  // namespace orbitune
