#include "platform/Time.h"

#include <algorithm>

namespace orbitune {

void Time::BeginFrame(double unscaledDelta) {
    unscaledDelta = std::max(0.0, unscaledDelta);
    _unscaledDeltaTime = unscaledDelta;
    _unscaledTime += unscaledDelta;
    _deltaTime = std::min(unscaledDelta, MaximumDeltaTime) * _timeScale;
    _time += _deltaTime;
    ++_frameCount;
}

bool Time::NextFixedStep() {
    // A small epsilon keeps 1/60 frames from drifting a step late through rounding.
    if (_fixedTime + FixedDeltaTime <= _time + 1e-9) {
        _fixedTime += FixedDeltaTime;
        return true;
    }
    return false;
}

}  // namespace orbitune
