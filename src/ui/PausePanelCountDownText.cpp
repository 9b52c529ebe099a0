/*
 * Counts down in real time, then tells the pause panel to resume. StartCountDown only raises a
 * flag; the next Update clears it and starts the coroutine, whose handle lets StopCountDown cancel
 * it. isCounting covers both the flag and the running routine, so a countdown asked for but not
 * yet begun counts too.
 */
#include "ui/PausePanelCountDownText.h"

#include "gameplay/AudioManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/ui/Text.h"
#include "ui/PausePanel.h"

#include <string>

namespace orbitune {

void PausePanelCountDownText::Update() {
    if (!_isRunning) {
        return;
    }
    _isRunning = false;
    _routine = StartCoroutine(CountDown());
}

Routine PausePanelCountDownText::CountDown() {
    const double start = time().unscaledTime();
    SetLabelShown(true);
    for (int t = Seconds; t > 0; --t) {
        AudioManager::instance->Sound(AudioManager::CountdownTickSlot);
        if (countDownText) {
            countDownText->text = std::to_string(t);
        }
        // For 3, 2 and 1 this gives start + 1, + 2 and + 3; a late frame shortens the next wait.
        const double secondEnds = start + (Seconds - t + 1);
        co_await WaitForSecondsRealtime(secondEnds - time().unscaledTime());
    }
    SetLabelShown(false);
    // Cleared before the panel is called, so isCounting is already false while the run resumes.
    _routine = {};
    if (pausePanel) {
        pausePanel->TogglePanel(false);
    }
}

bool PausePanelCountDownText::isCounting() const {
    return _isRunning || (_routine && engine().routines().IsRunning(_routine));
}

void PausePanelCountDownText::StopCountDown() {
    _isRunning = false;
    if (_routine) {
        StopCoroutine(_routine);
        _routine = {};
    }
    SetLabelShown(false);
}

void PausePanelCountDownText::SetLabelShown(bool shown) {
    if (countDownText) {
        countDownText->gameObject().SetActive(shown);
    }
}

void PausePanelCountDownText::RemapReferences(const CloneMap& map) {
    countDownText = map.Remap(countDownText);
    pausePanel = map.Remap(pausePanel);
}

}  // namespace orbitune
