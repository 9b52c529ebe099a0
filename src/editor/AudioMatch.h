#pragma once

#include "platform/AsyncOp.h"
#include "platform/BackgroundTask.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace orbitune {

class AudioClip;
class MainThreadDispatcher;

// The editor's audio match: finds a clip (an MP3 file, say the level's first recording)
// inside the song, on a worker thread, with the share done and a way to stop it: the place
// where the two are most alike. The found offset is what the level's times should move by.
class AudioMatch {
  public:
    enum class State { Idle, Searching, Found, NotFound, Cancelled, Failed };

    // Both sounds are compared at this many samples a second: the correlation is
    // quadratic, and the beat a level follows is far slower.
    static constexpr int SearchRate = 1000;

    AudioMatch() = default;
    // Stops a search still running and waits for its thread.
    ~AudioMatch();
    AudioMatch(const AudioMatch&) = delete;
    AudioMatch& operator=(const AudioMatch&) = delete;

    std::string targetPath;  // the clip to look for (an MP3 file)
    // How alike the best place must be (AudioIdentifier::BestMatch's score) to count.
    float threshold = 0.8f;

    // Starts the search of targetPath in `source`; false (and why in error()) when one is
    // running or there is nothing to search in.
    bool Start(std::shared_ptr<const AudioClip> source, MainThreadDispatcher& dispatcher);
    void Cancel();
    // Takes the worker's outcome once it is done; call each frame.
    void Poll();

    State state() const { return _state; }
    // Share of the offsets tried, 0 to 1, while searching.
    float progress() const { return _progress->load(); }
    // Where the clip starts in the song, in seconds (State::Found).
    double offsetSeconds() const { return _offsetSeconds; }
    const std::string& error() const { return _error; }
    // How alike the clip and the song are at the best place, -1 to 1 (1: a copy).
    double score() const { return _score; }

  private:
    struct Outcome {
        State state = State::Failed;
        double offsetSeconds = 0.0;
        std::string error;
        double score = 0.0;
    };
    static Outcome Search(const std::string& targetPath, std::shared_ptr<const AudioClip> source,
                          float threshold, std::atomic<float>& progress,
                          const std::atomic<bool>& cancel);

    std::shared_ptr<std::atomic<float>> _progress = std::make_shared<std::atomic<float>>(0.0f);
    std::shared_ptr<std::atomic<bool>> _cancel = std::make_shared<std::atomic<bool>>(false);
    BackgroundTask _task;
    AsyncOp<Outcome> _op;
    bool _waiting = false;
    State _state = State::Idle;
    double _offsetSeconds = 0.0;
    double _score = 0.0;
    std::string _error;
};

}  // namespace orbitune
