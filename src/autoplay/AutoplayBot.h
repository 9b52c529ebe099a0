#pragma once

#include <cstdint>
#include <vector>

namespace orbitune {

class Disk;
class FrameDriver;
class GameScene;
class Note;
class Renderer;

// Plays a run the way a person would: it looks at the next disk coming, works out where
// its score arc will be, and drags the pointer to turn the ball there, no faster than a
// human drag. It steers only through the input path the game reads (headless or in the
// window), and drags by each frame's length, so a slow window gets no faster hands.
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

    AutoplayBot(GameScene& scene, FrameDriver& backend, bool steer);

    // Before each frame: moves the pointer toward the next disk's score arc.
    void BeforeFrame();
    // After each frame: counts the judgements the frame made.
    void AfterFrame();
    // Lets go of the pointer (between runs).
    void Release();

    const Tally& tally() const { return _tally; }
    void ResetTally() { _tally = {}; }

  private:
    // A released disk with the parts the bot reads, looked up at its release.
    struct Tracked {
        const Disk* disk;
        const Note* note;
        const Renderer* ring;
        // Its place in the pool: of two disks released at the same song time, the one
        // placed first counts as the earlier.
        size_t slot = 0;
        bool armed = false;
    };

    // Takes up the disks the lane released since the last frame. Disks leave the pool in
    // ring order, so only those from the last release place to the current one are new.
    void FollowReleases();
    const Tracked* NextDisk() const;
    float TargetBallAngle(const Tracked& tracked) const;
    static float RingRotation(const Tracked& tracked);
    float BallAngle() const;
    void DragBy(float degrees);

    GameScene& _scene;
    FrameDriver& _backend;
    bool _steer;
    bool _touching = false;
    bool _heldOneFrame = false;
    float _pointerX = 0.5f;
    Tally _tally;
    // The disks in flight (and any released that are not yet), in release order.
    std::vector<Tracked> _flying;
    // The pool place of the next release, as last seen.
    size_t _releasePlace = 0;
};

}  // namespace orbitune
