#pragma once

#include "platform/AudioDevice.h"
#include "platform/Component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orbitune {

class AudioClip;

// Plays a clip through the engine's AudioDevice (engine.Get<AudioDevice>()).
//
// Position: time() is what the listener hears, in seconds of the clip. A stopped
// source reads 0 (Stop, the end of a non-looping clip and a new clip all rewind);
// a paused one keeps its position. Setting the time seeks in any state (a stopped
// source then reads the time set, its cue). Play() starts from a time set since the
// last Play or Stop, otherwise from 0, so Play on a playing source restarts it.
//
// Before Awake (an object not yet active) the source only keeps its settings.
// Without an audio device (none provided, or the output failed to open) the source
// stays silent and stopped and reads 0; this is logged once.
// The device must outlive the scene that holds its sources.
class AudioSource : public Component {
  public:
    ORBITUNE_CLONABLE(AudioSource)

    AudioSource() = default;
    // Copies the settings and the clip, not the playback.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Scene-set: starts playing each time the source becomes active and enabled.
    bool playOnAwake = false;

    const std::shared_ptr<AudioClip>& clip() const { return _clip; }
    // Stops the source and rewinds it.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // Playback position in seconds; 0 without a clip. (Hides Component::time(), the
    // engine clock, which a source has no use for.)
    double time() const;
    // Seeks (clamped into the clip); ignored without a clip.
    void SetTime(double seconds);
    // The same position in frames of the clip.
    int64_t timeSamples() const;
    void SetTimeSamples(int64_t frame);

    // True while playing; false when paused, stopped or ended.
    bool isPlaying() const;

    // What a frame hears of the source: its position in clip frames and whether it plays.
    struct Heard {
        int64_t frame = 0;
        bool playing = false;
        bool operator==(const Heard&) const = default;
    };
    Heard heard() const { return {timeSamples(), isPlaying()}; }
    // A recorded run played again: until the source is next sought, played, paused,
    // resumed, stopped or given a clip, its position and state read as the recorded run
    // heard them, not as the device has them (its clock need not be the recorded run's).
    // None: the device's again.
    void FollowHeard(std::optional<Heard> heard) { _heard = heard; }
    // Moves the device's position to the one a recorded run heard (its sound goes on from
    // the picture's place after a jump); reads keep to the recorded clock.
    void SyncDeviceToHeard();

    void Play();
    void Pause();
    void UnPause();
    void Stop();

    bool mute() const { return _mute; }
    void SetMute(bool mute);
    float volume() const { return _volume; }
    // Clamped into 0..1.
    void SetVolume(float volume);
    bool loop() const { return _loop; }
    void SetLoop(bool loop);
    // The mix bus the source plays on (effects unless set).
    AudioBus bus() const { return _bus; }
    void SetBus(AudioBus bus);

    // The most recent samples.size() samples of `channel` before the play position,
    // oldest first, in -1..1 (the clip's signal, before volume and mute); zeros while not
    // playing. Its spectrum: SourceSpectrum.
    void GetOutputData(std::span<float> samples, int channel) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    // The voice on the device, made on first need after Awake; 0 before Awake and
    // when there is no device.
    AudioVoiceId Voice();
    void ReleaseVoice();

    std::shared_ptr<AudioClip> _clip;
    float _volume = 1.0f;
    bool _mute = false;
    bool _loop = false;
    AudioBus _bus = AudioBus::Effects;
    // A position was set since the last Play or Stop: Play starts from it.
    bool _seekedSincePlay = false;
    std::optional<Heard> _heard;

    bool _awake = false;
    AudioDevice* _device = nullptr;
    AudioVoiceId _voice = 0;
    bool _missingDeviceLogged = false;
};

}  // namespace orbitune
