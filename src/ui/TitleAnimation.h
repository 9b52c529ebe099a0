#pragma once

#include "platform/Component.h"

namespace orbitune {

// A double beat while shown: a pulse (up to maxScale over `duration`, back over
// `duration`), a second one 2 x duration later, then waitTime seconds from the start of the
// second to the next pair.
class TitleAnimation : public Component {
  public:
    ORBITUNE_CLONABLE(TitleAnimation)

    // Scene-set.
    float maxScale = 1.08f;
    float duration = 0.25f;
    float waitTime = 2.0f;

    void OnEnable() override;

  private:
    Routine Beat();
};

}  // namespace orbitune
