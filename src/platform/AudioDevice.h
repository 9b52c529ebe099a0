#pragma once

#include <cstdint>
#include <memory>

namespace orbitune {

class AudioClip;

// A device-side playback channel for one audio source. 0 is never a valid id.
using AudioVoiceId = std::uint32_t;

enum class VoiceState { Stopped, Playing, Paused };

// Every voice plays on one mix bus; each bus has its own gain under the listener's, so
// the player can set the music and the effects apart.
enum class AudioBus { Music, Effects };

// The output that audio sources play through; reached with engine.Get<AudioDevice>().
// Main thread only. Positions are clip frames. A stopped voice sits at its cue: 0
// after Stop, after its clip ends, and after SetClip; a seek while stopped moves the cue
// and Play starts there.
//
// Backends: the headless device advances exactly by the frame time; the SDL device
// mixes on its audio thread and reports what the listener hears (latched once per
// frame, interpolated between callbacks, latency subtracted, never backwards while
// playing, snapped on seek and stop), so every reader in one frame sees the same clock.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // Called once per frame by the frame loop, before the frame's updates, with the
    // unscaled frame time. Headless: advances every playing voice by exactly that much.
    // SDL: latches the heard positions for this frame.
    virtual void Advance(double frameSeconds) = 0;

    virtual AudioVoiceId CreateVoice() = 0;
    virtual void DestroyVoice(AudioVoiceId voice) = 0;

    // Stops the voice and sets its cue to 0.
    virtual void SetClip(AudioVoiceId voice, std::shared_ptr<AudioClip> clip) = 0;
    // Plays from the current position; a voice without a clip stays stopped.
    virtual void Play(AudioVoiceId voice) = 0;
    // Playing -> paused, keeping the position; otherwise nothing.
    virtual void Pause(AudioVoiceId voice) = 0;
    // Paused -> playing; otherwise nothing.
    virtual void Resume(AudioVoiceId voice) = 0;
    // Any state -> stopped at position 0.
    virtual void Stop(AudioVoiceId voice) = 0;
    // Moves the position (clamped into the clip) in any state; the state is kept.
    virtual void Seek(AudioVoiceId voice, int64_t frame) = 0;

    virtual void SetVolume(AudioVoiceId voice, float volume) = 0;
    virtual void SetMute(AudioVoiceId voice, bool mute) = 0;
    // A looping voice wraps at its clip's end; otherwise the end stops it (cue 0).
    virtual void SetLoop(AudioVoiceId voice, bool loop) = 0;

    virtual VoiceState State(AudioVoiceId voice) const = 0;
    // The clip frame the listener hears now.
    virtual int64_t PlaybackFrame(AudioVoiceId voice) const = 0;
    // The same position in seconds of the clip.
    virtual double PlaybackPosition(AudioVoiceId voice) const = 0;

    // Master gain over every voice (the audio listener's volume), 0..1.
    virtual void SetListenerVolume(float volume) = 0;
    virtual float ListenerVolume() const = 0;

    // A new voice plays on the effects bus.
    virtual void SetBus(AudioVoiceId voice, AudioBus bus) = 0;
    // Gain of one bus, 0..1, applied to the voices on it as they are mixed.
    virtual void SetBusVolume(AudioBus bus, float volume) = 0;
    virtual float BusVolume(AudioBus bus) const = 0;
};

}  // namespace orbitune
