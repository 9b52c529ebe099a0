/*
 * Runs one timed fill at a time as a coroutine; a new start first cancels the fill under way,
 * whose callback is then dropped.
 */
#include "services/ProgressionBar.h"

#include "platform/Time.h"
#include "platform/ui/Image.h"

#include <algorithm>

namespace orbitune {

void ProgressionBar::EnableFillerBar(float time, std::function<void()> callback) {
    StopFillerBar();
    _filling = true;
    // A fill of no time ends inside this call, before the handle comes back.
    RoutineHandle handle = StartCoroutine(Fill(time, std::move(callback)));
    if (_filling) {
        _fill = handle;
    }
}

void ProgressionBar::StopFillerBar() {
    if (_filling) {
        StopCoroutine(_fill);
    }
    _fill = {};
    _filling = false;
}

void ProgressionBar::SetFill(float amount) {
    if (fillerImage) {
        fillerImage->fillAmount = std::clamp(amount, 0.0f, 1.0f);
    }
}

Routine ProgressionBar::Fill(float seconds, std::function<void()> callback) {
    float elapsed = 0.0f;
    SetFill(0.0f);
    // Each pass adds the frame time before drawing: a 2-second fill at 0.5-second frames draws
    // 0.25, 0.5, 0.75, 1.
    while (elapsed < seconds) {
        elapsed += time().unscaledDeltaTime();
        SetFill(elapsed / seconds);
        co_await NextFrame();
    }
    SetFill(1.0f);
    // Cleared before the callback, which therefore already sees isFilling() as false.
    _filling = false;
    _fill = {};
    if (callback) {
        callback();
    }
}

}  // namespace orbitune
