#pragma once

#include "platform/AudioDevice.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/io/HttpClient.h"
#include "platform/media/VideoDecoder.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbitune {

class RawImage;
class Texture;

// A video prepared from an address and played into a texture that an interface picture
// (`targetImage`) shows, with its sound on a voice of the engine's audio device.
//
// Prepare fetches the bytes through the engine's HttpClient (its time-outs, schemes and
// size limit) and opens them from memory on the client's conversion thread, through the
// engine's VideoCodecModule when one is provided, the process's otherwise: the sound is
// decoded whole and the first picture is ready when the player turns prepared. Playing
// decodes the pictures on a worker of the player's own, a few ahead; the main thread
// shows the one due by the clock and the renderer uploads it. The clock is the sound's
// position while it plays (so picture and sound stay together), the real frame time
// otherwise: a held game (time scale 0) does not freeze an ad's video.
//
// Failures (a fetch that fails, no decoder module, bytes that are not a video, a video cut
// short, damage while playing) are logged as errors and raised through errorReceived; the player is
// then neither prepared nor playing.
class VideoPlayer : public Component {
  public:
    VideoPlayer();
    ~VideoPlayer() override;

    // Scene-set values.
    std::string url;
    // A relative `url` is resolved against this folder address (empty: used as it is).
    std::string baseUrl;
    // The largest video fetched, in bytes (0: the HTTP client's own limit).
    std::int64_t maxBytes = 0;
    bool isLooping = false;
    // Pictures only: no voice is made, the clock is the frame time (a view that plays
    // beside the game's own sound).
    bool muted = false;
    RawImage* targetImage = nullptr;

    Event<const std::string&> errorReceived;
    Event<> prepareCompleted;
    // Raised each time the video reaches its end (before it starts again when looping).
    Event<> loopPointReached;

    // Fetches and opens `url`; a prepare or playback already under way is dropped.
    void Prepare();
    // Plays from the current position; prepares first when not prepared (and not already
    // preparing), then plays once ready.
    void Play();
    // Stops the picture and sound, back to the first picture; stays prepared.
    void Stop();

    bool isPrepared() const { return _decoder != nullptr || _running; }
    bool isPreparing() const { return _request.IsValid() && !_request.IsDone(); }
    bool isPlaying() const { return _playing; }
    // Seconds of the video shown now. (Hides Component::time(), the engine clock.)
    double time() const { return _clock; }
    const VideoInfo& info() const { return _info; }
    // The picture; null until the first one is ready.
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    // Pictures shown since the last Play (diagnostics and the benchmark).
    std::int64_t framesShown() const { return _framesShown; }
    std::int64_t framesDropped() const { return _framesDropped; }

    void Update() override;
    void OnDestroy() override;

  private:
    struct Prepared;
    struct Worker;

    void FinishPrepare();
    void Fail(const std::string& error);
    void StartPlayback();
    void StopWorker();
    void ShowDueFrame();
    void ReachEnd();
    void Restart();
    void ReleaseVoice();
    void AdvanceClock();
    AudioDevice* Device() const;

    HttpRequest<HttpContent<Prepared>> _request;
    std::unique_ptr<VideoDecoder> _decoder;
    std::shared_ptr<AudioClip> _sound;
    std::vector<std::uint8_t> _firstPicture;
    std::unique_ptr<Worker> _worker;
    bool _running = false;  // the decoder lives in the worker
    std::shared_ptr<Texture> _texture;
    VideoInfo _info;
    AudioVoiceId _voice = 0;
    bool _playing = false;
    bool _playWhenPrepared = false;
    double _clock = 0.0;
    double _lastFrameTime = 0.0;
    std::int64_t _framesShown = 0;
    std::int64_t _framesDropped = 0;
};

}  // namespace orbitune
