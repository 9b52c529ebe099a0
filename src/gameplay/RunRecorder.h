#pragma once

#include "data/Replay.h"
#include "gameplay/Note.h"
#include "platform/AudioSource.h"
#include "platform/Component.h"
#include "platform/Event.h"

#include <cstdint>
#include <optional>

namespace orbitune {

// Records every run as a replay: from the first frame a run is in progress to the frame
// it finishes, is lost or is left, each frame's length and the input the frame read,
// with the level, the player's state and the settings that change play. A run that
// continues after a loss is recorded up to the loss.
class RunRecorder : public Component {
  public:
    static inline RunRecorder* Instance = nullptr;

    // Raised once a run's recording is complete (the finish, the loss, or the run left).
    Event<const Replay&> onRecorded;

    const std::optional<Replay>& lastReplay() const { return _last; }
    bool recording() const { return _current.has_value(); }
    // Frames recorded so far of the run in progress.
    std::size_t framesRecorded() const { return _current ? _current->frames.size() : 0; }
    // A replay being played back: its colour seed is the next run's, instead of a new one.
    void UseSeedForNextRun(std::uint32_t seed) { _nextSeed = seed; }

    // The frame's input as a replay frame, and back onto the input a frame will read.
    // A disk judged during the run (the claim's tally).
    void Judged(NoteOutcome outcome);

    static ReplayFrame Capture(const Input& input, double frameSeconds);
    static void Apply(const ReplayFrame& frame, Input& input);
    // The song's clock a frame played back hears: the recorded one, from the position the
    // frame before heard (none: the device's own clock again).
    static void FollowSongClock(const ReplayFrame* frame, std::int64_t& heardFrame);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void OnFrameStart();
    void OnFrameEnd();
    void Begin();
    void End();

    ListenerId _frameStart = 0;
    ListenerId _frameEnd = 0;
    // What the song's source was heard at when this frame started, and when the frame
    // before did.
    AudioSource::Heard _heardAtStart;
    std::int64_t _heardBefore = 0;
    // The run was in progress when the last frame ended: this frame is one of the run's.
    bool _inRun = false;
    std::optional<Replay> _current;
    std::optional<Replay> _last;
    std::optional<std::uint32_t> _nextSeed;
    RunSummary _tally;
};

}  // namespace orbitune
