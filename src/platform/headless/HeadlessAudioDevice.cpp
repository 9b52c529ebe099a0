/*
 * Simulates audio playback as bookkeeping: a table of voices, each with a clip, a state and a
 * position counted in clip frames. The control methods change one voice, and Advance moves the
 * playing ones forward by the time it is given. Calls naming an unknown voice do nothing or return
 * a neutral value such as Stopped or 0. A voice is Playing or Paused only while it has a clip,
 * which the advancing code relies on.
 */
#include "platform/headless/HeadlessAudioDevice.h"

#include "platform/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace orbitune {

namespace {

// Products like (1/60) * 44100 land a hair under the whole number they stand for.
constexpr double FrameEpsilon = 1e-6;

}  // namespace

void HeadlessAudioDevice::Advance(double frameSeconds) {
    if (frameSeconds <= 0.0) {
        return;
    }
    for (auto& [id, voice] : _voices) {
        if (voice.state == VoiceState::Playing) {
            AdvanceVoice(voice, frameSeconds);
        }
    }
}

// Needs a non-null clip. Play refuses a voice without one and SetClip stops the voice, so a
// playing voice meets this.
void HeadlessAudioDevice::AdvanceVoice(Voice& voice, double seconds) {
    const int64_t length = voice.clip->samples();
    double exact = seconds * voice.clip->frequency() + voice.carry;
    // At 22050 Hz, steps of 0.01 s are 220.5 frames: the first call moves 220 and carries 0.5, the
    // second moves 221. When the epsilon rounds up, the carry turns very slightly negative, which
    // cancels the rounding in the next call.
    auto whole = static_cast<int64_t>(std::floor(exact + FrameEpsilon));
    voice.carry = exact - static_cast<double>(whole);
    int64_t next = voice.frame + whole;
    if (next < length) {
        voice.frame = next;
    } else if (voice.loop && length > 0) {
        // With 1000 samples, frame 900 plus 735 gives 1635, which wraps to 635. The carry is kept
        // so the loop does not drift, and the length test avoids a modulo by zero.
        voice.frame = next % length;
    } else {
        voice.state = VoiceState::Stopped;
        // A voice that ran out reports frame 0, not its last frame, and a new Play starts from the
        // beginning.
        voice.frame = 0;
        voice.carry = 0.0;
    }
}

AudioVoiceId HeadlessAudioDevice::CreateVoice() {
    // Ids only count up, so the id of a destroyed voice does not come to mean a newer one.
    AudioVoiceId id = _nextId++;
    _voices.emplace(id, Voice{});
    return id;
}

void HeadlessAudioDevice::DestroyVoice(AudioVoiceId voice) {
    _voices.erase(voice);
}

void HeadlessAudioDevice::SetClip(AudioVoiceId id, std::shared_ptr<AudioClip> clip) {
    if (Voice* voice = Find(id)) {
        voice->clip = std::move(clip);
        voice->state = VoiceState::Stopped;
        voice->frame = 0;
        voice->carry = 0.0;
    }
}

void HeadlessAudioDevice::Play(AudioVoiceId id) {
    if (Voice* voice = Find(id); voice && voice->clip) {
        // The position is left alone, so a Seek before Play chooses the starting point and Play on
        // a paused voice continues it.
        voice->state = VoiceState::Playing;
    }
}

void HeadlessAudioDevice::Pause(AudioVoiceId id) {
    if (Voice* voice = Find(id); voice && voice->state == VoiceState::Playing) {
        voice->state = VoiceState::Paused;
    }
}

void HeadlessAudioDevice::Resume(AudioVoiceId id) {
    // Only a paused voice resumes; a stopped one needs Play.
    if (Voice* voice = Find(id); voice && voice->state == VoiceState::Paused) {
        voice->state = VoiceState::Playing;
    }
}

void HeadlessAudioDevice::Stop(AudioVoiceId id) {
    if (Voice* voice = Find(id)) {
        voice->state = VoiceState::Stopped;
        voice->frame = 0;
        voice->carry = 0.0;
    }
}

void HeadlessAudioDevice::Seek(AudioVoiceId id, int64_t frame) {
    Voice* voice = Find(id);
    if (!voice || !voice->clip) {
        return;
    }
    // The last valid target is the final sample: 5000 in a clip of 1000 becomes 999. An empty clip
    // gives 0. The state does not change.
    voice->frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, voice->clip->samples() - 1));
    voice->carry = 0.0;
}

void HeadlessAudioDevice::SetVolume(AudioVoiceId id, float volume) {
    if (Voice* voice = Find(id)) {
        voice->volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

void HeadlessAudioDevice::SetMute(AudioVoiceId id, bool mute) {
    if (Voice* voice = Find(id)) {
        voice->mute = mute;
    }
}

void HeadlessAudioDevice::SetLoop(AudioVoiceId id, bool loop) {
    if (Voice* voice = Find(id)) {
        voice->loop = loop;
    }
}

VoiceState HeadlessAudioDevice::State(AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice ? voice->state : VoiceState::Stopped;
}

int64_t HeadlessAudioDevice::PlaybackFrame(AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice ? voice->frame : 0;
}

double HeadlessAudioDevice::PlaybackPosition(AudioVoiceId id) const {
    const Voice* voice = Find(id);
    if (!voice || !voice->clip) {
        return 0.0;
    }
    // Whole frames only, without the carry: frame 735 at 44100 Hz is 1/60 s.
    return static_cast<double>(voice->frame) / voice->clip->frequency();
}

void HeadlessAudioDevice::SetListenerVolume(float volume) {
    _listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}

float HeadlessAudioDevice::VoiceGain(AudioVoiceId id) const {
    const Voice* voice = Find(id);
    if (!voice || voice->mute) {
        return 0.0f;
    }
    // Factors multiply: voice 0.5, listener 0.8 and bus 0.5 give 0.2. The bus value indexes a
    // two-entry array, so it must be 0 or 1.
    return voice->volume * _listenerVolume * _busVolumes[static_cast<int>(voice->bus)];
}

void HeadlessAudioDevice::SetBus(AudioVoiceId id, AudioBus bus) {
    if (Voice* voice = Find(id)) {
        voice->bus = bus;
    }
}

void HeadlessAudioDevice::SetBusVolume(AudioBus bus, float volume) {
    _busVolumes[static_cast<int>(bus)] = std::clamp(volume, 0.0f, 1.0f);
}

const AudioClip* HeadlessAudioDevice::VoiceClip(AudioVoiceId id) const {
    const Voice* voice = Find(id);
    return voice ? voice->clip.get() : nullptr;
}

HeadlessAudioDevice::Voice* HeadlessAudioDevice::Find(AudioVoiceId id) {
    auto it = _voices.find(id);
    return it == _voices.end() ? nullptr : &it->second;
}

const HeadlessAudioDevice::Voice* HeadlessAudioDevice::Find(AudioVoiceId id) const {
    auto it = _voices.find(id);
    return it == _voices.end() ? nullptr : &it->second;
}

}  // namespace orbitune
