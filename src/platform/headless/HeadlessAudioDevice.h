#pragma once

#include "platform/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace orbitune {

// A virtual output for the headless backend: nothing is heard, and every playing voice
// advances by exactly the time handed to Advance, counted in clip frames (fractions of
// a frame carry over to the next call), so song clocks are deterministic.
// 1/60 s at 44.1 kHz is exactly 735 frames.
class HeadlessAudioDevice : public AudioDevice {
  public:
    void Advance(double frameSeconds) override;

    AudioVoiceId CreateVoice() override;
    void DestroyVoice(AudioVoiceId voice) override;

    void SetClip(AudioVoiceId voice, std::shared_ptr<AudioClip> clip) override;
    void Play(AudioVoiceId voice) override;
    void Pause(AudioVoiceId voice) override;
    void Resume(AudioVoiceId voice) override;
    void Stop(AudioVoiceId voice) override;
    void Seek(AudioVoiceId voice, int64_t frame) override;

    void SetVolume(AudioVoiceId voice, float volume) override;
    void SetMute(AudioVoiceId voice, bool mute) override;
    void SetLoop(AudioVoiceId voice, bool loop) override;

    VoiceState State(AudioVoiceId voice) const override;
    int64_t PlaybackFrame(AudioVoiceId voice) const override;
    double PlaybackPosition(AudioVoiceId voice) const override;

    void SetListenerVolume(float volume) override;
    float ListenerVolume() const override { return _listenerVolume; }
    void SetBus(AudioVoiceId voice, AudioBus bus) override;
    void SetBusVolume(AudioBus bus, float volume) override;
    float BusVolume(AudioBus bus) const override { return _busVolumes[static_cast<int>(bus)]; }

    // For tests: live voices, and the gain a voice would be mixed with (0 when muted).
    int VoiceCount() const { return static_cast<int>(_voices.size()); }
    float VoiceGain(AudioVoiceId voice) const;
    const AudioClip* VoiceClip(AudioVoiceId voice) const;

  private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        VoiceState state = VoiceState::Stopped;
        int64_t frame = 0;
        double carry = 0.0;  // part of a frame not yet played
        float volume = 1.0f;
        bool mute = false;
        bool loop = false;
        AudioBus bus = AudioBus::Effects;
    };

    Voice* Find(AudioVoiceId voice);
    const Voice* Find(AudioVoiceId voice) const;
    static void AdvanceVoice(Voice& voice, double seconds);

    std::unordered_map<AudioVoiceId, Voice> _voices;
    AudioVoiceId _nextId = 1;
    float _listenerVolume = 1.0f;
    float _busVolumes[2] = {1.0f, 1.0f};
};

}  // namespace orbitune
