#include "platform/GameHold.h"

#include "platform/AudioSource.h"
#include "platform/Scene.h"
#include "platform/Time.h"

#include <algorithm>

namespace orbitune {

void GameHold::Hold(bool held, Scene& scene, Time& time) {
    if (held == _holding) {
        if (held) {
            // A sound started under the ad (the continue resumes the song) waits too.
            PauseSounds(scene);
        }
        return;
    }
    _holding = held;
    if (held) {
        _heldTimeScale = time.timeScale();
        time.SetTimeScale(0.0f);
        PauseSounds(scene);
        return;
    }
    // Whoever set another time scale while the ad was up (a pause, a new run) wins.
    if (time.timeScale() == 0.0f) {
        time.SetTimeScale(_heldTimeScale);
    }
    ResumeSounds(scene);
}

void GameHold::PauseSounds(Scene& scene) {
    for (AudioSource* source : scene.FindObjectsOfType<AudioSource>()) {
        if (source->isPlaying()) {
            source->Pause();
            _pausedSounds.push_back(source);
        }
    }
}

void GameHold::ResumeSounds(Scene& scene) {
    const auto alive = scene.FindObjectsOfType<AudioSource>(true);
    for (AudioSource* source : _pausedSounds) {
        if (std::find(alive.begin(), alive.end(), source) != alive.end()) {
            source->UnPause();
        }
    }
    _pausedSounds.clear();
}

}  // namespace orbitune
