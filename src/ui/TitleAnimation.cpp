/*
 * Repeats a pair of scale pulses and a rest for as long as the routine runs.
 */
#include "ui/TitleAnimation.h"

#include "ui/ScalePulse.h"

#include <algorithm>

namespace orbitune {

void TitleAnimation::OnEnable() {
    StartCoroutine(Beat());
}

Routine TitleAnimation::Beat() {
    // Built once, so a later change of maxScale needs a new start; the waits are read afresh.
    const ScalePulse pulse{maxScale, duration, duration, Ease::InOutSine};
    for (;;) {
        pulse.Start(*this);
        co_await WaitForSeconds(std::max(2.0f * duration, 0.0f));
        pulse.Start(*this);
        co_await WaitForSeconds(std::max(waitTime, 0.0f));
    }
}

}  // namespace orbitune
