#include "data/DiskDebugTextController.h"

#include "platform/AudioSource.h"
#include "platform/Input.h"
#include "platform/SingleInstance.h"
#include "platform/Time.h"

#include <cmath>

namespace orbitune {

namespace {
constexpr float SlowMotionScale = 0.1f;
}  // namespace

void DiskDebugTextController::Awake() {
    ClaimSingleInstance(Instance, this);
}

void DiskDebugTextController::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

void DiskDebugTextController::AddToTrace(int32_t diskIndex) {
    finalString += std::to_string(diskIndex);
    finalString += ',';
}

void DiskDebugTextController::Update() {
    if (!pauseDebug) {
        return;
    }
    if (input().GetKeyDown(KeyCode::Escape)) {
        ToggleFreeze();
    }
    if (input().GetKeyDown(KeyCode::S)) {
        SlowMotion();
    }
    if (input().GetKeyDown(KeyCode::D)) {
        FullSpeed();
    }
}

void DiskDebugTextController::SlowMotion() {
    time().SetTimeScale(SlowMotionScale);
}

void DiskDebugTextController::FullSpeed() {
    time().SetTimeScale(1.0f);
}

// Running at full speed: freeze and hold the song; otherwise let the song go on. The
// scale goes back to 1 only from a full freeze.
void DiskDebugTextController::ToggleFreeze() {
    const float scale = time().timeScale();
    if (songSource) {
        if (std::fabs(scale - 1.0f) <= 0.1f) {
            songSource->Pause();
        } else {
            songSource->UnPause();
        }
    }
    time().SetTimeScale(scale == 0.0f ? 1.0f : 0.0f);
}

}  // namespace orbitune
