#pragma once

#include <cstdint>
#include <vector>

namespace orbitune {

class Disk;
class GameScene;
class Note;
class Renderer;
class HeadlessBackend;

// Plays a run the way a person would: it looks at the next disk coming, works out where
// its score arc will be, and drags the pointer to turn the ball there, no faster than a
// human drag. It steers only through the input path the game reads.
class AutoplayBot {
  public:
    // Widths of the screen per second a comfortable drag covers.
    static constexpr float MaxDragWidthsPerSecond = 1.8f;

    struct Tally {
        int hits = 0;
        int misses = 0;
        int obstacles = 0;
        int colorChanges = 0;
        int judged() const { return hits + misses + obstacles; }
    };

    AutoplayBot(GameScene& scene, HeadlessBackend& backend, bool steer);

    // Before each frame: moves the pointer toward the next disk's score arc.
    void BeforeFrame();
    // After each frame: counts the judgements the frame made.
    void AfterFrame();
    // Lets go of the pointer (between runs).
    void Release();

    const Tally& tally() const { return _tally; }
    void ResetTally() { _tally = {}; }

  private:
    // A pool disk with the parts the bot reads, looked up once.
    struct Tracked {
        const Disk* disk;
        const Note* note;
        const Renderer* ring;
        bool armed = false;
    };

    const Tracked* NextDisk() const;
    float TargetBallAngle(const Tracked& tracked) const;
    static float RingRotation(const Tracked& tracked);
    float BallAngle() const;
    void DragBy(float degrees);

    GameScene& _scene;
    HeadlessBackend& _backend;
    bool _steer;
    bool _touching = false;
    bool _heldOneFrame = false;
    float _pointerX = 0.5f;
    Tally _tally;
    std::vector<Tracked> _pool;
};

}  // namespace orbitune
