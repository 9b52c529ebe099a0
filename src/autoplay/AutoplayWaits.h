#pragma once

#include <chrono>
#include <functional>

namespace orbitune {

class FrameDriver;
class GameScene;

// The bot's waits on the game. Frames of the game's own work (the level's preparation)
// run at full speed and are counted; downloads and decodes finish on their own threads in
// real time, so a wait on them is bounded by the clock and leaves those threads the
// processor.
class AutoplayWaits {
  public:
    using Condition = std::function<bool()>;

    AutoplayWaits(GameScene& scene, FrameDriver& backend);

    // Runs frames until `condition` holds: at most `maxFrames` of them, not counting those
    // run while the loader waits on the song (bounded by two minutes of real time then).
    bool ForFrames(const Condition& condition, int maxFrames) const;
    // Runs frames until `condition` holds, within `limit` of real time; sleeps a moment
    // after each frame, or only while `waitingOnThreads` (when given) holds.
    bool InRealTime(const Condition& condition, std::chrono::seconds limit,
                    const Condition& waitingOnThreads = {}) const;
    // The loader waits on the song's download or decode.
    bool LoadingSong() const;

  private:
    GameScene& _scene;
    FrameDriver& _backend;
};

}  // namespace orbitune
