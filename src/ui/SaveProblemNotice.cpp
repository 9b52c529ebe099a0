/*
 * Polls the preferences store each frame and shows a timed notice when a newer change could not be
 * saved.
 */
#include "ui/SaveProblemNotice.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Text.h"

namespace orbitune {

void SaveProblemNotice::Update() {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs) {
        return;
    }
    const double now = engine().time().unscaledTime();
    const std::uint64_t newest = prefs->newestUnsavedFrame();
    // A failure during the quiet time is not marked as told, so it can still be reported
    // afterwards.
    if (newest <= _toldFrame || now < _quietUntil) {
        return;
    }
    const std::string cause = prefs->unsavedCause();
    if (cause.empty()) {
        return;
    }
    _toldFrame = newest;
    ++_timesTold;
    // 4000 ms shown plus 30000 ms gap is 34 seconds: told at 10, quiet until 44. ShowNotice has
    // therefore hidden the panel before it can run again.
    _quietUntil = now + (ShownMs + RetellGapMs) / 1000.0;
    Log::Warning("Told the player that progress cannot be saved: " + cause);
    StartCoroutine(ShowNotice());
}

Routine SaveProblemNotice::ShowNotice() {
    if (messageText) {
        messageText->text = Message;
    }
    if (animationPanel) {
        animationPanel->SetActive(true);
    }
    co_await WaitForMillisecondsRealtime(ShownMs);
    if (animationPanel) {
        animationPanel->SetActive(false);
    }
}

void SaveProblemNotice::RemapReferences(const CloneMap& map) {
    animationPanel = map.Remap(animationPanel);
    messageText = map.Remap(messageText);
}

}  // namespace orbitune
