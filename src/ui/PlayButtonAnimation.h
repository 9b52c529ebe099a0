#pragma once

#include "platform/Component.h"

namespace orbitune {

// Pulses while shown: up to maxScale over `duration` and back to unit scale over
// `duration`, a new pulse every waitTime seconds (counted from the start of the last).
// A waitTime shorter than two durations starts the next pulse while the last shrinks.
class PlayButtonAnimation : public Component {
  public:
    ORBITUNE_CLONABLE(PlayButtonAnimation)

    // Scene-set.
    float maxScale = 1.1f;
    float duration = 0.3f;
    float waitTime = 1.5f;

    void OnEnable() override;

  private:
    Routine Pulse();
};

}  // namespace orbitune
