/*
 * Plays and controls sounds by slot number, finding each slot's source on the child with that
 * index. SetSlotFile only notes a path; the file is decoded when Sound or SlotSource first asks
 * for the slot. The other controls use the source as it stands and never decode.
 */
#include "gameplay/AudioManager.h"

#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/media/AudioDecoder.h"

#include <string>

namespace orbitune {

void AudioManager::Awake() {
    instance = this;
}

void AudioManager::OnDestroy() {
    // Only the current instance clears the pointer, so destroying an older manager does not unset
    // a newer one.
    if (instance == this) {
        instance = nullptr;
    }
}

void AudioManager::SetSlotFile(int index, std::string path) {
    if (index < 0) {
        return;
    }
    // Grows on demand: index 5 on an empty list makes six entries, and the empty ones mean nothing
    // is pending.
    if (static_cast<size_t>(index) >= _pendingFiles.size()) {
        _pendingFiles.resize(static_cast<size_t>(index) + 1);
    }
    _pendingFiles[static_cast<size_t>(index)] = std::move(path);
}

AudioSource* AudioManager::FindSource(int index) const {
    Transform* child = transform().GetChild(index);
    AudioSource* source = child ? child->gameObject().GetComponent<AudioSource>() : nullptr;
    if (!source) {
        Log::Warning("No sound in slot " + std::to_string(index));
    }
    return source;
}

AudioSource* AudioManager::SlotSource(int index) {
    AudioSource* source = FindSource(index);
    if (source) {
        DecodeSlotFile(index, *source);
    }
    return source;
}

void AudioManager::DecodeSlotFile(int index, AudioSource& source) {
    if (index < 0 || static_cast<size_t>(index) >= _pendingFiles.size() ||
        _pendingFiles[static_cast<size_t>(index)].empty()) {
        return;
    }
    // The path is taken out before decoding, so a file that fails is tried and logged once, not at
    // each play. The explicit clear is needed because a moved-from string has no guaranteed
    // content.
    const std::string path = std::move(_pendingFiles[static_cast<size_t>(index)]);
    _pendingFiles[static_cast<size_t>(index)].clear();
    DecodeResult clip = AudioDecoder::LoadMp3File(path);
    if (clip.ok()) {
        source.SetClip(clip.clip);
    } else {
        Log::Error("Sound slot " + std::to_string(index) + " stays silent: " + clip.error);
    }
}

void AudioManager::Sound(int index) {
    if (AudioSource* source = SlotSource(index)) {
        source->Play();
    }
}

void AudioManager::Stop(int index) {
    if (AudioSource* source = FindSource(index)) {
        source->Stop();
    }
}

void AudioManager::Pause(int index) {
    if (AudioSource* source = FindSource(index)) {
        source->Pause();
    }
}

void AudioManager::UnPause(int index) {
    if (AudioSource* source = FindSource(index)) {
        source->UnPause();
    }
}

void AudioManager::Mute(int index) {
    if (AudioSource* source = FindSource(index)) {
        source->SetMute(true);
    }
}

void AudioManager::UnMute(int index) {
    if (AudioSource* source = FindSource(index)) {
        source->SetMute(false);
    }
}

}  // namespace orbitune
