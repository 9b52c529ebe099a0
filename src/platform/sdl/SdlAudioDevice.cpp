/*
 * Mixes all playing voices into SDL's output from its audio callback, and tells the main thread
 * which clip frame is being heard, as opposed to mixed. The two threads share the voices, volumes,
 * output counter and clock under one mutex. Each start, stop, pause or seek opens a new numbered
 * segment with a cue frame; the next callback that mixes the voice sees the number change and
 * starts there. Advance then turns the output clock's heard frame into a latched position per
 * voice, which the playback queries return until the next Advance or control call.
 */
#include "platform/sdl/SdlAudioDevice.h"

#include "platform/AudioClip.h"
#include "platform/AudioClipReader.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessAudioDevice.h"

#include <SDL.h>
#ifdef ORBITUNE_HAS_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>

namespace orbitune {

namespace {

constexpr int kChannels = 2;

}  // namespace

#ifdef ORBITUNE_HAS_ALSA
namespace {
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace
#endif

// Has to run before SDL probes the devices, so Open calls it first. Built without
// ORBITUNE_HAS_ALSA it does nothing.
void SdlAudioDevice::SilenceAlsa() {
#ifdef ORBITUNE_HAS_ALSA
    // Without a sound card ALSA prints a screenful of its own errors while SDL probes it;
    // the game says once that it has no audio device, which is all a player needs.
    snd_lib_error_set_handler(&QuietAlsa);
#endif
}

// Callback times and position queries both come from here, since the output clock can only compare
// times of one monotonic clock.
double SdlAudioDevice::Now() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Returns null with `error` filled in on failure. The device opens paused, and everything the
// callback touches, the clock above all, must be in place before it is unpaused at the end.
std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(const Options& options, std::string& error) {
    SilenceAlsa();
    // A driver asked for wins over SDL_AUDIODRIVER for this start only (SDL keeps the
    // driver it started with while any audio device is open).
    if (!options.driver.empty()) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, options.driver.c_str(), SDL_HINT_OVERRIDE);
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // Dropped whether or not the start succeeded, so the override doesn't leak into a later start.
    if (!options.driver.empty()) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (started != 0) {
        error = std::string("SDL audio could not start: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec wanted{};
    wanted.freq = options.frequency;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kChannels;
    // The clamp also keeps the value within Uint16.
    wanted.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 64, 8192));
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = device.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the mixer always
    // writes 44.1 kHz stereo float.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    // The device object still holds no id here, so its destructor skips the shutdown and the audio
    // subsystem has to be released by hand.
    if (id == 0) {
        error = std::string("no audio output could be opened: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // From here the destructor owns both the open device and the subsystem reference.
    device->_device = id;
    const char* driver = SDL_GetCurrentAudioDriver();
    device->_driver = driver ? driver : "";
    device->_frequency = obtained.freq;
    device->_bufferFrames = obtained.samples;
    // The buffer handed over in a callback is heard once the one in front of it has
    // played out.
    device->_clock = std::make_unique<AudioOutputClock>(obtained.freq, obtained.samples);
    SDL_PauseAudioDevice(id, 0);
    return device;
}

// Never returns null: when no output opens, the headless device takes its place and the reason is
// logged.
std::unique_ptr<AudioDevice> SdlAudioDevice::OpenOrFallback(const Options& options) {
    std::string error;
    if (auto device = Open(options, error)) {
        Log::Info("Audio output: " + device->driverName() + ", " +
                  std::to_string(device->frequency()) + " Hz, " +
                  std::to_string(device->bufferFrames()) + "-frame buffers");
        return device;
    }
    Log::Warning("No sound: " + error + ". The game plays on silently.");
    return std::make_unique<HeadlessAudioDevice>();
}

SdlAudioDevice::~SdlAudioDevice() {
    if (_device) {
        // Closing comes first, while the mutex, clock and voices that a running callback uses are
        // still alive.
        SDL_CloseAudioDevice(_device);  // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// ---- audio thread ----

void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // The length is in bytes, and a stereo float frame takes 8 of them: 4096 bytes are 512 frames.
    const int frames = length / static_cast<int>(sizeof(float) * kChannels);
    device->Mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioDevice::Mix(float* out, int frames) {
    // Voices add themselves to the buffer, so it must start as silence.
    std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
    // Read before taking the lock; otherwise time spent waiting for the main thread would look to
    // the clock like a late callback.
    const double now = Now();
    std::lock_guard lock(_mutex);
    // The counter still holds the first frame of this buffer here; it moves on only after all
    // voices have used it.
    _clock->OnCallback(now, _outputFrames, frames);
    for (auto& [id, voice] : _voices) {
        if (voice.state != VoiceState::Playing || !voice.clip) {
            continue;
        }
        // The main thread opened a new segment since this voice was last mixed. It starts on the
        // first frame of this buffer, and if several were opened in between, only the latest cue
        // is played.
        if (voice.mixedSegment != voice.segment) {
            voice.mixedSegment = voice.segment;
            voice.segmentStartOutput = _outputFrames;
            voice.mixPosition = static_cast<double>(voice.cue);
            voice.mixedFrames = 0;
        }
        // The gains multiply: listener 0.5 and bus 0.8 pass on 0.4, and a voice volume of 0.5
        // makes that 0.2.
        MixVoice(voice, out, frames, _listenerVolume * _busVolumes[static_cast<int>(voice.bus)]);
    }
    // Keep loud mixes from wrapping: a soft knee above full scale.
    for (int i = 0; i < frames * kChannels; ++i) {
        // The curve meets the straight part at 0.9 with the same slope, so there is no audible
        // corner, and it approaches 1.0 without exceeding it: an input of 1.0 gives about 0.976.
        const float s = out[i];
        out[i] = std::fabs(s) <= 0.9f
                     ? s
                     : std::copysign(0.9f + 0.1f * std::tanh((std::fabs(s) - 0.9f) * 10.0f), s);
    }
    _outputFrames += frames;
    ++_callbacks;
}

// Adds one voice to the buffer, resampling by linear interpolation. Positions are in clip frames:
// a 22050 Hz clip on a 44100 Hz output advances 0.5 per output frame. The caller holds the mutex.
void SdlAudioDevice::MixVoice(Voice& voice, float* out, int frames, float listener) {
    const AudioClip& clip = *voice.clip;
    AudioClipReader& reader = *voice.reader;
    const int64_t length = clip.samples();
    const double step = static_cast<double>(clip.frequency()) / _frequency;
    // A muted voice is still stepped through at zero gain, so it keeps its place in time.
    const float gain = voice.mute ? 0.0f : voice.volume * listener;
    const bool stereo = clip.channels() >= 2;
    double position = voice.mixPosition;
    for (int i = 0; i < frames; ++i) {
        if (position >= static_cast<double>(length)) {
            // An empty clip leaves here even when looping, which keeps the fmod below from
            // dividing by zero.
            if (!voice.loop || length == 0) {
                break;  // the rest of this voice is silence; it ends once heard
            }
            // Keeps the fraction across the seam: position 1000.5 in a clip of 1000 frames becomes
            // 0.5.
            position = std::fmod(position, static_cast<double>(length));
        }
        const auto frame = static_cast<int64_t>(position);
        const float t = static_cast<float>(position - static_cast<double>(frame));
        // The last frame has no successor: a loop blends it into frame 0, a one-shot holds it.
        int64_t next = frame + 1;
        if (next >= length) {
            next = voice.loop ? 0 : frame;
        }
        const float left = reader.Sample(frame, 0) * (1.0f - t) + reader.Sample(next, 0) * t;
        // Mono clips play the same on both sides; channels beyond the second are not read.
        const float right =
            stereo ? reader.Sample(frame, 1) * (1.0f - t) + reader.Sample(next, 1) * t : left;
        out[i * kChannels] += left * gain;
        out[i * kChannels + 1] += right * gain;
        position += step;
    }
    voice.mixPosition = position;
    // Counts the whole buffer even if the clip ran out partway, because HeardClipFrame limits
    // itself to this count and must be able to reach the clip's end.
    voice.mixedFrames += frames;
}

// ---- main thread ----

void SdlAudioDevice::StartSegment(Voice& voice, int64_t cue) {
    ++voice.segment;
    voice.cue = cue;
    voice.latched = cue;
    voice.latchedSegment = voice.segment;
    voice.heardFrames = 0.0;
}

// Converts output frames heard since the segment began into a clip frame. With cue 1000, a 22050
// Hz clip on 44100 Hz output, a segment starting at output frame 4096 and the clock at 5120, 1024
// frames were heard and the result is 1000 + 512 = 1512. When `ended` is set the returned 0 is no
// position, so callers test the flag first.
int64_t SdlAudioDevice::HeardClipFrame(Voice& voice, double now, bool& ended) {
    ended = false;
    const AudioClip& clip = *voice.clip;
    const int64_t length = clip.samples();
    double heard = 0.0;
    // Until a callback has picked the segment up nothing of it was heard, and the position stays
    // at the cue.
    if (voice.mixedSegment == voice.segment && voice.segmentStartOutput >= 0) {
        heard = _clock->HeardFrame(now) - static_cast<double>(voice.segmentStartOutput);
        // Never past what has been mixed, never backwards within a stretch.
        heard = std::clamp(heard, 0.0, static_cast<double>(voice.mixedFrames));
    }
    if (voice.latchedSegment == voice.segment) {
        // The clock refits its line at each callback, which can pull its estimate back slightly;
        // the last heard value acts as a floor.
        heard = std::max(heard, voice.heardFrames);
    }
    voice.heardFrames = heard;
    voice.latchedSegment = voice.segment;
    const double step = static_cast<double>(clip.frequency()) / _frequency;
    const double position = static_cast<double>(voice.cue) + heard * step;
    // The end is judged by what was heard, so a voice stays Playing while its last mixed frames
    // are still on their way out.
    if (position >= static_cast<double>(length)) {
        if (!voice.loop || length == 0) {
            ended = true;
            return 0;
        }
        return static_cast<int64_t>(std::fmod(position, static_cast<double>(length)));
    }
    return static_cast<int64_t>(position);
}

// Refreshes the position that queries return. A voice heard to its end becomes Stopped and is
// rewound, so a later Play starts from frame 0.
void SdlAudioDevice::Latch(Voice& voice, double now) {
    if (voice.state != VoiceState::Playing || !voice.clip) {
        voice.latched = voice.cue;
        return;
    }
    bool ended = false;
    const int64_t frame = HeardClipFrame(voice, now, ended);
    if (ended) {
        voice.state = VoiceState::Stopped;
        StartSegment(voice, 0);
        return;
    }
    voice.latched = frame;
}

// The elapsed time passed in is ignored, as positions follow the audio output. A single `now`
// serves all voices, so their latched positions belong to the same moment.
void SdlAudioDevice::Advance(double) {
    const double now = Now();
    std::lock_guard lock(_mutex);
    for (auto& [id, voice] : _voices) {
        Latch(voice, now);
    }
}

// Call with the mutex held, and don't keep the pointer after releasing it: DestroyVoice may erase
// the entry.
SdlAudioDevice::Voice* SdlAudioDevice::Find(AudioVoiceId id) {
    auto it = _voices.find(id);
    return it == _voices.end() ? nullptr : &it->second;
}

const SdlAudioDevice::Voice* SdlAudioDevice::Find(AudioVoiceId id) const {
    auto it = _voices.find(id);
    return it == _voices.end() ? nullptr : &it->second;
}

AudioVoiceId SdlAudioDevice::CreateVoice() {
    std::lock_guard lock(_mutex);
    // Ids only count up, so the id of a destroyed voice doesn't come to mean a newer one; calls
    // with it find nothing and are ignored.
    const AudioVoiceId id = _nextId++;
    _voices.emplace(id, Voice{});
    return id;
}

void SdlAudioDevice::DestroyVoice(AudioVoiceId id) {
    // A clip's last reference and its reader go outside the lock, the reader first.
    std::shared_ptr<AudioClip> release;
    // The declaration order does this: locals are destroyed in reverse, so the lock goes first,
    // then the reader, then the clip.
    std::unique_ptr<AudioClipReader> releaseReader;
    std::lock_guard lock(_mutex);
    if (auto it = _voices.find(id); it != _voices.end()) {
        release = std::move(it->second.clip);
        releaseReader = std::move(it->second.reader);
        _voices.erase(it);
    }
}

void SdlAudioDevice::SetClip(AudioVoiceId id, std::shared_ptr<AudioClip> clip) {
    // Made outside the lock; the old clip and reader leave outside it too, the reader first.
    std::unique_ptr<AudioClipReader> reader =
        clip ? std::make_unique<AudioClipReader>(*clip) : nullptr;
    std::lock_guard lock(_mutex);
    if (Voice* voice = Find(id)) {
        // After the swaps the parameter and the local hold the old clip and reader, and they are
        // released once the lock is gone. A null clip is allowed and leaves a voice that Play
        // ignores.
        voice->clip.swap(clip);
        voice->reader.swap(reader);
        voice->state = VoiceState::Stopped;
        StartSegment(*voice, 0);
    }
}

// Starts at the cue: frame 0 after Stop or SetClip, the target after Seek, the held place after
// Pause. On a voice already playing it starts over from its last cue.
void SdlAudioDevice::Play(AudioVoiceId id) {
    std::lock_guard lock(_mutex);
    if (Voice* voice = Find(id); voice && voice->clip) {
        voice->state = VoiceState::Playing;
        StartSegment(*voice, voice->cue);
    }
}

void SdlAudioDevice::Pause(AudioVoiceId id) {
    const double now = Now();
    std::lock_guard lock(_mutex);
    Voice* voice = Find(id);
    if (!voice || voice->state != VoiceState::Playing) {
        return;
    }
    bool ended = false;
    // The cue becomes the frame heard, not the mixer's position, which runs ahead of it by what is
    // still buffered. A voice found to have finished is stopped and rewound instead.
    const int64_t heard = HeardClipFrame(*voice, now, ended);
    voice->state = ended ? VoiceState::Stopped : VoiceState::Paused;
    StartSegment(*voice, ended ? 0 : heard);
}

// Only a paused voice reacts, so unlike Play it can't restart one that is playing.
void SdlAudioDevice::Resume(AudioVoiceId id) {
    std::lock_guard lock(_mutex);
    if (Voice* voice = Find(id); voice && voice->state == VoiceState::Paused) {
        voice->state = VoiceState::Playing;
        StartSegment(*voice, voice->cue);
    }
}

void SdlAudioDevice::Stop(AudioVoiceId id) {
    std::lock_guard lock(_mutex);
    if (Voice* voice = Find(id)) {
        voice->state = VoiceState::Stopped;
        StartSegment(*voice, 0);
    }
}

void SdlAudioDevice::Seek(AudioVoiceId id, int64_t frame) {
    std::lock_guard lock(_mutex);
    Voice* voice = Find(id);
    if (!voice || !voice->clip) {
        return;
    }
    // Works in any state and leaves it unchanged; a playing voice jumps at the next callback. The
    // target is held inside the clip: with 1000 frames, 5000 becomes 999, and an empty clip gives
    // 0.
    StartSegment(*voice,
                 std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, voice->clip->samples() - 1)));
}

void SdlAudioDevice::SetVolume(AudioVoiceId id, float volume) {
    std::lock_guard lock(_mutex);
    if (Voice* voice = Find(id)) {
        // The mixer reads this once per buffer, so a change is heard from the next buffer mixed.
        voice->volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

void SdlAudioDevice::SetMute(AudioVoiceId id, bool mute) {
    std::lock_guard lock(_mutex);
    if (Voice* voice = Find(id)) {
        voice->mute = mute;
    }
}

void SdlAudioDevice::SetLoop(AudioVoiceId id, bool loop) {
    std::lock_guard lock(_mutex);
    if (Voice* voice = Find(id)) {
        voice->loop = loop;
    }
}

// A voice that has run out still reads Playing until Advance or Pause notices; an unknown id reads
// Stopped.
VoiceState SdlAudioDevice::State(AudioVoiceId id) const {
    std::lock_guard lock(_mutex);
    const Voice* voice = Find(id);
    return voice ? voice->state : VoiceState::Stopped;
}

int64_t SdlAudioDevice::PlaybackFrame(AudioVoiceId id) const {
    std::lock_guard lock(_mutex);
    const Voice* voice = Find(id);
    return voice ? voice->latched : 0;
}

double SdlAudioDevice::PlaybackPosition(AudioVoiceId id) const {
    std::lock_guard lock(_mutex);
    const Voice* voice = Find(id);
    if (!voice || !voice->clip) {
        return 0.0;
    }
    // In seconds at the clip's own rate, not the output's: frame 11025 of a 22050 Hz clip is 0.5.
    return static_cast<double>(voice->latched) / voice->clip->frequency();
}

void SdlAudioDevice::SetListenerVolume(float volume) {
    std::lock_guard lock(_mutex);
    _listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}

float SdlAudioDevice::ListenerVolume() const {
    std::lock_guard lock(_mutex);
    return _listenerVolume;
}

void SdlAudioDevice::SetBus(AudioVoiceId id, AudioBus bus) {
    std::lock_guard lock(_mutex);
    if (Voice* voice = Find(id)) {
        voice->bus = bus;
    }
}

void SdlAudioDevice::SetBusVolume(AudioBus bus, float volume) {
    std::lock_guard lock(_mutex);
    _busVolumes[static_cast<int>(bus)] = std::clamp(volume, 0.0f, 1.0f);
}

float SdlAudioDevice::BusVolume(AudioBus bus) const {
    std::lock_guard lock(_mutex);
    return _busVolumes[static_cast<int>(bus)];
}

// The length of one buffer in seconds: 1024 frames at 44100 Hz are about 23 ms. Open sets both
// values before the callback starts, so no lock is taken.
double SdlAudioDevice::outputLatency() const {
    return static_cast<double>(_bufferFrames) / _frequency;
}

// Where the mixer will read next, ahead of what PlaybackFrame reports. Until a callback has taken
// up the current segment this is the cue. It can lie at or past the clip's length, since looping
// wraps only just before a read.
int64_t SdlAudioDevice::MixedFrame(AudioVoiceId id) const {
    std::lock_guard lock(_mutex);
    const Voice* voice = Find(id);
    if (!voice || !voice->clip || voice->mixedSegment != voice->segment) {
        return voice ? voice->cue : 0;
    }
    return static_cast<int64_t>(voice->mixPosition);
}

int64_t SdlAudioDevice::callbackCount() const {
    std::lock_guard lock(_mutex);
    return _callbacks;
}

int64_t SdlAudioDevice::outputFrames() const {
    std::lock_guard lock(_mutex);
    return _outputFrames;
}

}  // namespace orbitune
