#pragma once

#include <vector>

namespace orbitune {

class AudioSource;
class Scene;
class Time;

// Holds the game under a full-screen ad, as a phone pauses an app under one: game time
// stops (a countdown cannot run out under the ad) and the sounds playing pause. On
// release the time scale comes back only if nobody changed it meanwhile, and the sounds
// paused here resume. Sounds that start while held are paused at the next Hold.
class GameHold {
  public:
    // Call once per frame while the ad is up, and with false when it is gone.
    void Hold(bool held, Scene& scene, Time& time);
    bool holding() const { return _holding; }

  private:
    void PauseSounds(Scene& scene);
    void ResumeSounds(Scene& scene);

    bool _holding = false;
    float _heldTimeScale = 1.0f;
    std::vector<AudioSource*> _pausedSounds;
};

}  // namespace orbitune
