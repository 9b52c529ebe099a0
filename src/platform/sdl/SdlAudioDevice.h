#pragma once

#include "platform/AudioClipReader.h"
#include "platform/AudioDevice.h"
#include "platform/sdl/AudioOutputClock.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orbitune {

// The real sound output: SDL2 opens the default device (44.1 kHz stereo float) and its
// callback mixes every playing voice (the song, the shop's preview, the effect slots).
//
// Positions are what the listener hears: the callbacks are smoothed into a continuous
// clock (AudioOutputClock), the output latency is subtracted, and a voice's position is
// latched once per frame (Advance) so every reader in a frame sees the same value. While
// a voice plays its position never runs backwards; Play, Seek and Stop set it exactly
// (a voice reads its cue until the new sound reaches the listener). A stopped voice reads
// its cue (0 after Stop). A non-looping voice plays until its last frame has been heard,
// then stops at cue 0.
//
// The public operations are for the main thread; the mixer runs on SDL's audio thread,
// and the two share the voice table under one mutex held only for short moments.
class SdlAudioDevice : public AudioDevice {
  public:
    struct Options {
        // SDL audio driver to use ("dummy", "disk", "pulseaudio", ...); empty for SDL's
        // choice (the SDL_AUDIODRIVER environment variable still applies).
        std::string driver;
        int frequency = 44100;
        int bufferFrames = 512;
    };

    // Opens the output, or returns null with `error` set (SDL's reason).
    static std::unique_ptr<SdlAudioDevice> Open(const Options& options, std::string& error);
    // Opens the output; without a usable device logs a warning and gives the virtual
    // (headless) device instead, so the game runs on in silence.
    static std::unique_ptr<AudioDevice> OpenOrFallback(const Options& options);
    static std::unique_ptr<AudioDevice> OpenOrFallback() { return OpenOrFallback(Options{}); }

    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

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
    float ListenerVolume() const override;
    void SetBus(AudioVoiceId voice, AudioBus bus) override;
    void SetBusVolume(AudioBus bus, float volume) override;
    float BusVolume(AudioBus bus) const override;

    // What the device runs at.
    int frequency() const { return _frequency; }
    int bufferFrames() const { return _bufferFrames; }
    // Seconds between handing sound to SDL and the listener hearing it.
    double outputLatency() const;
    const std::string& driverName() const { return _driver; }

    // For measurements: the clip frame the mixer has handed to the device so far for a
    // voice (what a naive clock would report), and the number of callbacks so far.
    int64_t MixedFrame(AudioVoiceId voice) const;
    int64_t callbackCount() const;
    // Frames of output mixed so far (all voices share one stream).
    int64_t outputFrames() const;

  private:
    static void SilenceAlsa();
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        // The mixer's reader of the clip (audio thread only while the voice lives).
        std::unique_ptr<AudioClipReader> reader;
        VoiceState state = VoiceState::Stopped;
        float volume = 1.0f;
        bool mute = false;
        bool loop = false;
        AudioBus bus = AudioBus::Effects;

        // The current stretch of playback: starts at every Play, Seek, Pause, Resume and
        // Stop. `cue` is the clip frame it starts from.
        uint64_t segment = 0;
        int64_t cue = 0;

        // Mixer side (audio thread) for `mixedSegment`.
        uint64_t mixedSegment = ~uint64_t{0};
        int64_t segmentStartOutput = -1;  // output frame of the segment's first sample
        double mixPosition = 0.0;         // next clip frame to mix (fractional)
        int64_t mixedFrames = 0;          // output frames mixed in the segment

        // Main thread: the position readers see this frame, and the heard stretch so far.
        int64_t latched = 0;
        uint64_t latchedSegment = 0;
        double heardFrames = 0.0;
    };

    SdlAudioDevice() = default;
    static void Callback(void* self, std::uint8_t* stream, int length);
    void Mix(float* out, int frames);
    void MixVoice(Voice& voice, float* out, int frames, float listener);
    static double Now();

    Voice* Find(AudioVoiceId voice);
    const Voice* Find(AudioVoiceId voice) const;
    // A new stretch of playback from `cue` (lock held).
    void StartSegment(Voice& voice, int64_t cue);
    // The clip frame heard now for a playing voice, and whether the clip has been heard
    // to its end (lock held).
    int64_t HeardClipFrame(Voice& voice, double now, bool& ended);
    void Latch(Voice& voice, double now);

    std::uint32_t _device = 0;
    std::string _driver;
    int _frequency = 44100;
    int _bufferFrames = 512;

    mutable std::mutex _mutex;
    std::unordered_map<AudioVoiceId, Voice> _voices;
    AudioVoiceId _nextId = 1;
    float _listenerVolume = 1.0f;
    float _busVolumes[2] = {1.0f, 1.0f};
    std::unique_ptr<AudioOutputClock> _clock;
    int64_t _outputFrames = 0;
    int64_t _callbacks = 0;
};

}  // namespace orbitune
