/*
 * Runs an endless coroutine that appends dots to the object's text, started on enable and stopped
 * on disable.
 */
#include "ui/LoadingAnimation.h"

#include "platform/GameObject.h"
#include "platform/ui/Text.h"

namespace orbitune {

void LoadingAnimation::OnEnable() {
    StartLoadingAnimation();
}

void LoadingAnimation::OnDisable() {
    StopLoadingAnimation();
}

void LoadingAnimation::StartLoadingAnimation() {
    _animationCoroutine = StartCoroutine(Dots());
}

void LoadingAnimation::StopLoadingAnimation() {
    StopCoroutine(_animationCoroutine);
}

Routine LoadingAnimation::Dots() {
    _text = gameObject().GetComponent<Text>();
    if (!_text) {
        co_return;
    }
    _text->text = Word;
    const std::string word = _text->text;
    int count = 0;
    for (;;) {
        co_await WaitForSeconds(1.0);
        _text->text += ".";
        // The fourth dot is replaced by the bare word before the next wait, so with
        // DotsBeforeRestart at 4 it is never seen.
        if (++count == DotsBeforeRestart) {
            _text->text = word;
            count = 0;
        }
    }
}

}  // namespace orbitune
