/*
 * Fetches a video, decodes it ahead of time on a worker thread and shows each picture when the
 * clock reaches it. Prepare starts a download whose converter opens the decoder, decodes the sound
 * and takes the first picture; Update notices the result and FinishPrepare installs it. Playing
 * hands the decoder to the Worker, which fills a short queue that ShowDueFrame empties. The
 * decoder has one owner at a time: StopWorker must join the thread and take it back before the
 * player uses it again.
 */
#include "platform/media/VideoPlayer.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Texture.h"
#include "platform/Time.h"
#include "platform/io/ContentUrl.h"
#include "platform/media/VideoCodecModule.h"
#include "platform/ui/RawImage.h"

#include <utility>

namespace orbitune {

// What the download's converter produces for FinishPrepare to take over. A sound problem is kept
// apart from the request's error because the video still plays without sound.
struct VideoPlayer::Prepared {
    std::unique_ptr<VideoDecoder> decoder;
    std::shared_ptr<AudioClip> sound;
    std::string soundProblem;
    VideoFrame first;
};

// Decodes pictures ahead of the clock on a thread of its own. The decoder belongs to the
// worker while it runs; everything else here is shared under the mutex.
struct VideoPlayer::Worker {
    static constexpr size_t kAhead = 3;

    std::unique_ptr<VideoDecoder> decoder;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<VideoFrame> ready;
    // Pixel buffers for reuse: the worker fills one, the queue carries it, and ShowDueFrame
    // returns what the texture's swap leaves in it, which saves an allocation for each picture.
    std::vector<std::vector<std::uint8_t>> spare;
    bool stop = false;
    bool rewind = false;
    bool ended = false;
    std::string error;
    std::thread thread;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            // Sleeps while three pictures wait, or after the end of the stream, until ShowDueFrame
            // takes one out, Restart asks for a rewind or StopWorker ends the thread.
            wake.wait(lock, [&] { return stop || rewind || (!ended && ready.size() < kAhead); });
            if (stop) {
                return;
            }
            if (rewind) {
                rewind = false;
                ended = false;
                error.clear();
                lock.unlock();
                std::string problem;
                const bool ok = decoder->Rewind(problem);
                lock.lock();
                if (!ok) {
                    ended = true;
                    error = problem;
                }
                continue;
            }
            VideoFrame frame;
            if (!spare.empty()) {
                frame.rgba = std::move(spare.back());
                spare.pop_back();
            }
            // Decoding runs unlocked, so the player's ShowDueFrame does not wait for a picture to
            // be decoded.
            lock.unlock();
            std::string problem;
            const bool got = decoder->NextFrame(frame, problem);
            lock.lock();
            // A rewind asked for during the decode makes this result stale: a late picture would
            // otherwise be queued ahead of the first ones, or an old end would be recorded. Only
            // the buffer is kept.
            if (rewind) {
                spare.push_back(std::move(frame.rgba));
            } else if (got) {
                ready.push_back(std::move(frame));
            } else {
                ended = true;
                error = problem;
            }
        }
    }
};

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() {
    // The thread has to be joined here at the latest, as destroying a std::thread that is still
    // joinable terminates the process.
    StopWorker();
}

AudioDevice* VideoPlayer::Device() const {
    return engine().Get<AudioDevice>();
}

void VideoPlayer::Prepare() {
    HttpClient* http = engine().Get<HttpClient>();
    // Puts away the previous video before anything new is asked for. The texture stays, so the old
    // picture remains up until FinishPrepare replaces it, and _playWhenPrepared stays too, since
    // Play sets it just before calling here.
    StopWorker();
    ReleaseVoice();
    if (_request.IsValid() && http) {
        http->Cancel(_request);
    }
    _request = {};
    _decoder.reset();
    _sound.reset();
    _playing = false;
    _clock = 0.0;
    if (!http) {
        Fail("Video " + url + " cannot be fetched: there is no HTTP client");
        return;
    }
    std::string address = url;
    // An address from content (a feed's record) names the web or a file beside the content.
    if (!baseUrl.empty()) {
        std::optional<std::string> resolved = ResolveContentUrl(baseUrl, url);
        if (!resolved) {
            Fail("Video " + url + " cannot be fetched: the address leads outside " + baseUrl);
            return;
        }
        address = *resolved;
    }
    // The engine may name the decoder module to use (a test's); the process's otherwise.
    VideoCodecModule* module = engine().Get<VideoCodecModule>();
    if (!module) {
        module = &VideoCodecModule::Shared();
    }
    // The converter captures the module and not the player, so it touches none of the player's
    // state; its whole result travels in Prepared.
    _request = http->GetConverted<Prepared>(
        address,
        [module](HttpResponse& response, std::string& error,
                 const std::atomic<bool>&) -> std::shared_ptr<Prepared> {
            // The decoder keeps the bytes: they move, not copy.
            auto bytes =
                std::make_shared<const std::vector<std::uint8_t>>(std::move(response.body));
            auto prepared = std::make_shared<Prepared>();
            prepared->decoder = VideoDecoder::Open(std::move(bytes), response.url, error, *module);
            if (!prepared->decoder) {
                return nullptr;
            }
            prepared->sound = prepared->decoder->DecodeAudio(prepared->soundProblem);
            if (!prepared->decoder->NextFrame(prepared->first, error)) {
                // NextFrame returns false without an error at the end of the stream, which before
                // the first picture means that there is none.
                if (error.empty()) {
                    error = "Video " + response.url + " cannot be played: it holds no picture";
                }
                return nullptr;
            }
            prepared->decoder->ReleaseScratch();
            return prepared;
        },
        maxBytes);
}

void VideoPlayer::Play() {
    if (_playing) {
        return;
    }
    if (!isPrepared()) {
        // Set before Prepare, which can fail at once: Fail then clears the flag, and no later
        // prepare starts playing unasked.
        _playWhenPrepared = true;
        if (!isPreparing()) {
            Prepare();
        }
        return;
    }
    StartPlayback();
}

void VideoPlayer::Stop() {
    _playWhenPrepared = false;
    _playing = false;
    ReleaseVoice();
    // Brings the decoder back from the worker, which has read ahead of the picture shown; hence
    // the rewind below before the next start.
    StopWorker();
    _clock = 0.0;
    if (_decoder) {
        std::string error;
        if (!_decoder->Rewind(error)) {
            Fail(error);
            return;
        }
        if (_texture && !_firstPicture.empty()) {
            // SwapPixels may change the buffer it is given, so it gets a copy and _firstPicture
            // lasts for the next Stop.
            std::vector<std::uint8_t> first = _firstPicture;
            _texture->SwapPixels(first);
        }
    }
}

void VideoPlayer::Update() {
    if (_request.IsValid() && _request.IsDone()) {
        FinishPrepare();
    }
    if (!_playing) {
        return;
    }
    AdvanceClock();
    ShowDueFrame();
}

void VideoPlayer::OnDestroy() {
    ReleaseVoice();
    StopWorker();
}

void VideoPlayer::FinishPrepare() {
    HttpContent<Prepared> content = _request.Result();
    // Cleared before any listener runs, so a Prepare called from one can store its new request
    // without losing it here.
    _request = {};
    if (!content.value) {
        const HttpResponse& response = content.response;
        Fail(response.IsDecodeError()
                 ? response.error
                 : "Video " + url + " could not be fetched: " + response.error);
        return;
    }
    Prepared& prepared = *content.value;
    _decoder = std::move(prepared.decoder);
    _sound = prepared.sound;
    if (!prepared.soundProblem.empty()) {
        Log::Warning("Video " + url + " plays without sound: " + prepared.soundProblem);
    }
    _info = _decoder->info();
    // Kept apart only once playing replaces it: until then the texture holds it.
    _firstPicture = std::vector<std::uint8_t>();
    // A texture of the right size is refilled rather than replaced, so whatever else already shows
    // it gets the new video as well.
    if (!_texture || _texture->Width() != _info.width || _texture->Height() != _info.height) {
        _texture = std::make_shared<Texture>(_info.width, _info.height,
                                             std::move(prepared.first.rgba), url);
    } else {
        _texture->SwapPixels(prepared.first.rgba);
    }
    if (targetImage) {
        targetImage->texture = _texture;
    }
    prepareCompleted.Invoke();
    // Tested after the listeners, because one that calls Stop clears the flag.
    if (_playWhenPrepared) {
        StartPlayback();
    }
}

void VideoPlayer::Fail(const std::string& error) {
    Log::Error(error);
    _playing = false;
    _playWhenPrepared = false;
    ReleaseVoice();
    // Must come before the decoder is dropped, as it moves the worker's decoder back into
    // _decoder. The listeners are told last, when the player is at rest and can be prepared again.
    StopWorker();
    _decoder.reset();
    errorReceived.Invoke(error);
}

void VideoPlayer::StartPlayback() {
    _playWhenPrepared = false;
    if (_firstPicture.empty() && _texture) {
        _firstPicture = _texture->Pixels();  // what Stop goes back to
    }
    if (!_running) {
        _worker = std::make_unique<Worker>();
        // The decoder is handed over before the thread starts. The thread holds a plain pointer to
        // the Worker, which stays valid because StopWorker joins before freeing it.
        _worker->decoder = std::move(_decoder);
        _worker->thread = std::thread([worker = _worker.get()] { worker->Run(); });
        _running = true;
    }
    _playing = true;
    _clock = 0.0;
    _lastFrameTime = 0.0;
    _framesShown = 1;  // the first picture is up since the prepare
    _framesDropped = 0;
    AudioDevice* device = Device();
    if (_sound && device && !muted) {
        if (_voice == 0) {
            _voice = device->CreateVoice();
        }
        device->SetClip(_voice, _sound);
        device->SetLoop(_voice, false);
        device->Play(_voice);
    }
}

void VideoPlayer::StopWorker() {
    if (!_worker) {
        return;
    }
    {
        std::lock_guard lock(_worker->mutex);
        // Changed under the mutex so that the worker cannot miss the wake between testing its
        // condition and falling asleep.
        _worker->stop = true;
    }
    _worker->wake.notify_all();
    if (_worker->thread.joinable()) {
        // Waits for a picture still being decoded. Pictures left in the queue go with the worker,
        // so the decoder comes back positioned past them.
        _worker->thread.join();
    }
    _decoder = std::move(_worker->decoder);
    _worker.reset();
    _running = false;
}

void VideoPlayer::ReleaseVoice() {
    AudioDevice* device = _voice ? Device() : nullptr;
    if (device) {
        device->DestroyVoice(_voice);
    }
    _voice = 0;
}

void VideoPlayer::AdvanceClock() {
    AudioDevice* device = _voice ? Device() : nullptr;
    // While the sound plays, its position is the clock, and the pictures follow what is heard.
    // Without a playing voice, real time carries the clock on from its last value: if the sound
    // ends at 9.8 s of a 10 s video, the rest still plays. Unscaled time keeps the game's time
    // scale out of it.
    if (device && device->State(_voice) == VoiceState::Playing) {
        _clock = device->PlaybackPosition(_voice);
    } else {
        _clock += Component::time().unscaledDeltaTime();
    }
}

void VideoPlayer::ShowDueFrame() {
    std::string error;
    bool finished = false;
    {
        std::lock_guard lock(_worker->mutex);
        std::deque<VideoFrame>& ready = _worker->ready;
        bool shown = false;
        // Takes out all pictures that are due and leaves the newest on the texture. With the clock
        // at 0.08 and pictures for 0.033, 0.067 and 0.100 queued, the second stays up, the first
        // counts as dropped and the third waits.
        while (!ready.empty() && ready.front().time <= _clock) {
            if (shown) {
                ++_framesDropped;
            }
            VideoFrame frame = std::move(ready.front());
            ready.pop_front();
            if (_texture && _texture->SwapPixels(frame.rgba)) {
                shown = true;
                _lastFrameTime = frame.time;
            }
            _worker->spare.push_back(std::move(frame.rgba));
        }
        if (shown) {
            ++_framesShown;
        }
        // The worker's end counts only once the queue is empty, so the good pictures before a
        // damaged place are still shown before the error is reported.
        if (_worker->ended && ready.empty()) {
            error = _worker->error;
            const double frameLength = _info.frameRate > 0.0 ? 1.0 / _info.frameRate : 0.0;
            // The last picture stays up for its own length: at 25 frames a second, one due at 9.96
            // s ends the video at 10 s. Without a known frame rate that length is 0.
            finished = error.empty() && _clock >= _lastFrameTime + frameLength;
        }
    }
    _worker->wake.notify_all();
    // Handled after the lock is released, on a copy of the text: Fail stops the worker, which
    // locks the same mutex and then destroys it along with the worker's error.
    if (!error.empty()) {
        Fail(error);
    } else if (finished) {
        ReachEnd();
    }
}

void VideoPlayer::ReachEnd() {
    // Sent at every end, looping or not, and before a looping video goes back to its start.
    loopPointReached.Invoke();
    if (!_playing) {
        return;  // a listener stopped it
    }
    if (isLooping) {
        Restart();
        return;
    }
    _playing = false;
    ReleaseVoice();
}

void VideoPlayer::Restart() {
    {
        // Emptying the queue and asking for the rewind happen under one lock, so the worker cannot
        // slip in a picture from the old pass between them. Unlike Stop, this keeps the thread
        // running and lets it rewind the decoder it owns.
        std::lock_guard lock(_worker->mutex);
        for (VideoFrame& frame : _worker->ready) {
            _worker->spare.push_back(std::move(frame.rgba));
        }
        _worker->ready.clear();
        _worker->rewind = true;
    }
    _worker->wake.notify_all();
    _clock = 0.0;
    _lastFrameTime = 0.0;
    AudioDevice* device = _voice ? Device() : nullptr;
    if (device) {
        device->Stop(_voice);
        device->Play(_voice);
    }
}

}  // namespace orbitune
