#include "ui/PlayButtonAnimation.h"

#include "ui/ScalePulse.h"

#include <algorithm>

namespace orbitune {

void PlayButtonAnimation::OnEnable() {
    StartCoroutine(Pulse());
}

Routine PlayButtonAnimation::Pulse() {
    for (;;) {
        ScalePulse{maxScale, duration, duration, Ease::InOutSine}.Start(*this);
        // A wait always lasts at least a frame, so a zero waitTime cannot spin.
        co_await WaitForSeconds(std::max(waitTime, 0.0f));
    }
}

}  // namespace orbitune
