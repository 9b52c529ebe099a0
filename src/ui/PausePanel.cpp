/*
 * Freezes and releases a run by switching the time scale, the pipe, the song and the steering
 * together. ChangeState is the toggle: a pause goes straight to TogglePanel(true), while a resume
 * goes through the countdown, which calls TogglePanel(false) at its end. In between, isPaused is
 * already false although the run is still frozen, so checks for a pause must also ask the
 * countdown. Update watches for the pause content being hidden by something else.
 */
#include "ui/PausePanel.h"

#include "data/DiskDebugTextController.h"
#include "gameplay/Pipe.h"
#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "themes/PipeMaterialChanger.h"
#include "ui/PausePanelCountDownText.h"
#include "ui/ViewController.h"

namespace orbitune {

bool PausePanel::IsSongPlaying() const {
    const SongManager* song = SongManager::Instance;
    return song && song->audioSource && song->audioSource->isPlaying();
}

bool PausePanel::IsDebugPaused() const {
    // The designer's debug keys own Escape while they are on.
    return DiskDebugTextController::Instance->pauseDebug;
}

void PausePanel::Awake() {
    _focusListener = engine().onApplicationFocus.AddListener(
        [this](bool focused) { OnApplicationFocus(focused); });
    // Going to the background is passed on as a lost focus. If both events come for one switch,
    // the second finds isPaused set and does nothing.
    _pauseListener = engine().onApplicationPause.AddListener(
        [this](bool inBackground) { OnApplicationFocus(!inBackground); });
}

void PausePanel::OnDestroy() {
    // Both handlers capture this object, so they must be gone before it is.
    engine().onApplicationFocus.RemoveListener(_focusListener);
    engine().onApplicationPause.RemoveListener(_pauseListener);
}

void PausePanel::OnApplicationFocus(bool focused) {
    if (focused) {
        return;  // the player resumes by hand
    }
    const bool resuming = countDownText && countDownText->isCounting();
    if (isPaused || !(IsSongPlaying() || resuming)) {
        return;
    }
    Log::Info("Paused: the game lost the focus.");
    // Left running, the countdown would end in TogglePanel(false) and resume the run behind the
    // pause.
    if (resuming) {
        countDownText->StopCountDown();
    }
    ChangeState();
}

void PausePanel::Update() {
    if (!IsPauseShowing() && (isPaused || (countDownText && countDownText->isCounting()))) {
        AbandonPause();
    }
}

void PausePanel::OnBackKey() {
    if (IsDebugPaused() || !IsSongPlaying()) {
        return;
    }
    ChangeState();
}

void PausePanel::ChangeState() {
    isPaused = !isPaused;
    if (pausedText) {
        pausedText->SetActive(isPaused);
    }
    if (isPaused) {
        TogglePanel(true);
    } else if (countDownText) {
        countDownText->StartCountDown();
    } else {
        TogglePanel(false);
    }
}

void PausePanel::HoldRun(bool held) {
    SongManager::Instance->HoldClock(held);
    Player::Instance->SetEnabled(!held);
}

void PausePanel::TogglePanel(bool status) {
    isPaused = status;
    time().SetTimeScale(status ? 0.0f : 1.0f);
    if (PipeSurface* pipe = PipeMaterialChanger::Instance->pipe) {
        pipe->TogglePipeMovement(!status);
    }
    if (animationPanel) {
        animationPanel->SetActive(status);
    }
    SongManager* song = SongManager::Instance;
    if (!song) {
        return;
    }
    if (!status) {
        HoldRun(false);
        song->ResumeSong();
    } else if (IsSongPlaying()) {
        song->PauseSong();
        HoldRun(true);
    }
    // Paused again during the resume countdown: the song is already stopped and its
    // position saved; pausing it again would save the stopped source's 0 over it.
}

bool PausePanel::IsPauseShowing() const {
    // Without a content object there is nothing that could be hidden, so the pause counts as
    // showing and Update never abandons it.
    return !animationPanel || animationPanel->activeInHierarchy();
}

void PausePanel::AbandonPause() {
    Log::Info("Pause closed by a screen change.");
    if (countDownText) {
        // Cancelled first, since a countdown that reached its end would resume the song.
        countDownText->StopCountDown();
    }
    isPaused = false;
    if (pausedText) {
        pausedText->SetActive(false);
    }
    SongManager::Instance->HoldClock(false);
    time().SetTimeScale(1.0f);
}

void PausePanel::RemapReferences(const CloneMap& map) {
    animationPanel = map.Remap(animationPanel);
    pausedText = map.Remap(pausedText);
    countDownText = map.Remap(countDownText);
}

}  // namespace orbitune
