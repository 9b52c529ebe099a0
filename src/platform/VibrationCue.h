#pragma once

#include <glm/vec2.hpp>

namespace orbitune {

// What a vibration looks like where there is no motor: a short flash of the picture and a
// shake of the view, both scaled to the vibration's length. A longer buzz flashes a
// little brighter, shakes a little wider and lasts a little longer; all of it is over in
// well under half a second.
class VibrationCue {
  public:
    // Starts a cue at `now` (seconds on any steady clock) for a vibration of `milliseconds`;
    // 0 or less does nothing. A new cue replaces one still running.
    void Start(double now, int milliseconds);

    bool active(double now) const { return now >= _start && now < _start + _duration; }
    // How much white lies over the picture, 0..1.
    float Flash(double now) const;
    // How far the view is pushed, in pixels of a picture `height` pixels tall.
    glm::vec2 Shake(double now, int height) const;

    double duration() const { return _duration; }

  private:
    double _start = 0.0;
    double _duration = 0.0;
    float _strength = 0.0f;
};

}  // namespace orbitune
