#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <functional>

namespace orbitune {

class Image;

// The house interstitial's progress bar: fills `fillerImage` (scene-set) from 0 to 1 over
// a given time. It runs on the real frame time: the game is held (time scale 0) while the
// ad is up.
class ProgressionBar : public Component {
  public:
    Image* fillerImage = nullptr;

    // Starts the fill (stopping one under way); `callback` runs once when full. A time of
    // 0 or less fills at once and calls back in the same frame.
    void EnableFillerBar(float time, std::function<void()> callback = nullptr);
    void StopFillerBar();
    bool isFilling() const { return _filling; }

  private:
    Routine Fill(float seconds, std::function<void()> callback);
    void SetFill(float amount);

    RoutineHandle _fill;
    bool _filling = false;
};

}  // namespace orbitune
