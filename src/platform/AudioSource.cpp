/*
 * Keeps a source's settings and forwards them to a voice on the audio device, which Voice creates
 * once the source is awake. Setters store their value first, so it survives while there is no
 * voice and is applied when one is made. Position and state normally come from the device, but a
 * recorded position in _heard overrides them until a playback call clears it. Enabling can start
 * playback, disabling stops it, and destruction gives the voice back.
 */
#include "platform/AudioSource.h"

#include "platform/AudioClip.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace orbitune {

// The voice, the awake flag and the recorded position keep their defaults, so a copy gets a voice
// of its own and two sources never control the same one.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      playOnAwake(other.playOnAwake),
      _clip(other._clip),
      _volume(other._volume),
      _mute(other._mute),
      _loop(other._loop),
      _bus(other._bus) {}

AudioSource::~AudioSource() = default;

void AudioSource::Awake() {
    // Must come before Voice, which creates nothing until the flag is set.
    _awake = true;
    Voice();
}

void AudioSource::OnEnable() {
    if (playOnAwake) {
        Play();
    }
}

// A source that is switched off falls silent and rewinds.
void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    ReleaseVoice();
}

AudioVoiceId AudioSource::Voice() {
    if (_voice != 0 || !_awake) {
        return _voice;
    }
    // With no device, the lookup is repeated on each call; only the warning is limited to one.
    _device = engine().Get<AudioDevice>();
    if (_device == nullptr) {
        if (!_missingDeviceLogged) {
            Log::Warning("No audio device: the audio source on " + gameObject().name +
                         " stays silent");
            _missingDeviceLogged = true;
        }
        return 0;
    }
    _voice = _device->CreateVoice();
    // Hands over everything set so far, including what was changed before Awake.
    _device->SetClip(_voice, _clip);
    _device->SetVolume(_voice, _volume);
    _device->SetMute(_voice, _mute);
    _device->SetLoop(_voice, _loop);
    _device->SetBus(_voice, _bus);
    return _voice;
}

void AudioSource::ReleaseVoice() {
    if (_voice != 0) {
        _device->DestroyVoice(_voice);
        _voice = 0;
        _device = nullptr;
    }
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    _heard.reset();
    _clip = std::move(clip);
    _seekedSincePlay = false;
    if (AudioVoiceId voice = Voice()) {
        _device->SetClip(voice, _clip);
    }
}

double AudioSource::time() const {
    if (_voice == 0 || !_clip) {
        return 0.0;
    }
    if (_heard) {
        return static_cast<double>(_heard->frame) / _clip->frequency();
    }
    return _device->PlaybackPosition(_voice);
}

void AudioSource::SetTime(double seconds) {
    if (!_clip) {
        return;
    }
    // The small addition absorbs rounding in seconds times frequency: a product of 44099.9999999
    // becomes frame 44100 instead of 44099.
    SetTimeSamples(static_cast<int64_t>(std::floor(seconds * _clip->frequency() + 1e-6)));
}

int64_t AudioSource::timeSamples() const {
    if (_voice == 0 || !_clip) {
        return 0;
    }
    if (_heard) {
        return _heard->frame;
    }
    return _device->PlaybackFrame(_voice);
}

void AudioSource::SetTimeSamples(int64_t frame) {
    if (!_clip) {
        return;
    }
    _heard.reset();
    if (AudioVoiceId voice = Voice()) {
        _device->Seek(voice, frame);
        // Set only when a voice took the seek; without one the position is not remembered, and a
        // later Play starts from 0.
        _seekedSincePlay = true;
    }
}

bool AudioSource::isPlaying() const {
    // Needs a clip as well, so a true result here implies one; GetOutputData relies on that when
    // it reads the clip's channels.
    if (_voice != 0 && _clip && _heard) {
        return _heard->playing;
    }
    return _voice != 0 && _device->State(_voice) == VoiceState::Playing;
}

void AudioSource::Play() {
    _heard.reset();
    AudioVoiceId voice = Voice();
    if (voice == 0 || !_clip) {
        return;
    }
    // The device plays on from its current position, so a restart has to seek to 0 first. A
    // position set by the caller is kept, but for one Play only: the flag is cleared below.
    if (!_seekedSincePlay) {
        _device->Seek(voice, 0);
    }
    _seekedSincePlay = false;
    _device->Play(voice);
}

void AudioSource::Pause() {
    if (AudioVoiceId voice = Voice()) {
        // Paused where the recorded run heard it, not where the device's own clock is.
        if (_heard) {
            _device->Seek(voice, _heard->frame);
            _heard.reset();
        }
        _device->Pause(voice);
    }
}

void AudioSource::UnPause() {
    if (AudioVoiceId voice = Voice()) {
        if (_heard) {
            // Seeks the device directly, without marking a seek, so a Play after this still
            // restarts from 0.
            _device->Seek(voice, _heard->frame);
            _heard.reset();
        }
        _device->Resume(voice);
    }
}

void AudioSource::SyncDeviceToHeard() {
    // Uses the existing voice rather than Voice(), so syncing never creates one, and leaves _heard
    // in place.
    if (_heard && _voice != 0) {
        _device->Seek(_voice, _heard->frame);
    }
}

void AudioSource::Stop() {
    _heard.reset();
    _seekedSincePlay = false;
    if (AudioVoiceId voice = Voice()) {
        _device->Stop(voice);
    }
}

void AudioSource::SetMute(bool mute) {
    _mute = mute;
    if (AudioVoiceId voice = Voice()) {
        _device->SetMute(voice, mute);
    }
}

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (AudioVoiceId voice = Voice()) {
        _device->SetVolume(voice, _volume);
    }
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    if (AudioVoiceId voice = Voice()) {
        _device->SetLoop(voice, loop);
    }
}

void AudioSource::SetBus(AudioBus bus) {
    _bus = bus;
    if (AudioVoiceId voice = Voice()) {
        _device->SetBus(voice, bus);
    }
}

void AudioSource::GetOutputData(std::span<float> samples, int channel) const {
    std::fill(samples.begin(), samples.end(), 0.0f);
    if (!isPlaying() || channel < 0 || channel >= _clip->channels()) {
        return;
    }
    const auto count = static_cast<int64_t>(samples.size());
    // The span ends just before the play position. At frame 1000 with 1024 samples it starts at
    // -24, and the first 24 values are 0 because Sample returns 0 outside the clip. Just after a
    // loop wraps, the look back likewise gives zeros, not the clip's end.
    const int64_t first = timeSamples() - count;
    for (int64_t i = 0; i < count; ++i) {
        samples[static_cast<size_t>(i)] = _clip->Sample(first + i, channel);
    }
}

}  // namespace orbitune
