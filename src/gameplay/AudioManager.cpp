/*
 * Plays and controls sound effects by slot number. Every call looks up its audio source through
 * SlotSource, so an empty slot gives a warning and no sound.
 */
#include "gameplay/AudioManager.h"

#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"

#include <string>

namespace orbitune {

// The manager that wakes last becomes the shared instance.
void AudioManager::Awake() {
    instance = this;
}

// The check keeps an older manager's destruction from clearing a newer one's registration.
void AudioManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

// A missing child and a child without an audio source are treated alike. The lookup follows child
// order, so reordering the children changes the slots.
AudioSource* AudioManager::SlotSource(int index) const {
    Transform* child = transform().GetChild(index);
    AudioSource* source = child ? child->gameObject().GetComponent<AudioSource>() : nullptr;
    if (!source) {
        Log::Warning("No sound in slot " + std::to_string(index));
    }
    return source;
}

void AudioManager::Sound(int index) {
    if (AudioSource* source = SlotSource(index)) {
        source->Play();
    }
}

void AudioManager::Stop(int index) {
    if (AudioSource* source = SlotSource(index)) {
        source->Stop();
    }
}

void AudioManager::Pause(int index) {
    if (AudioSource* source = SlotSource(index)) {
        source->Pause();
    }
}

void AudioManager::UnPause(int index) {
    if (AudioSource* source = SlotSource(index)) {
        source->UnPause();
    }
}

void AudioManager::Mute(int index) {
    if (AudioSource* source = SlotSource(index)) {
        source->SetMute(true);
    }
}

void AudioManager::UnMute(int index) {
    if (AudioSource* source = SlotSource(index)) {
        source->SetMute(false);
    }
}

}  // namespace orbitune
