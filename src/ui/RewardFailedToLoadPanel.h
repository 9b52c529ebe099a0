#pragma once

#include "platform/Component.h"

namespace orbitune {

class GameObject;

// A short notice that a rewarded video could not be shown: two seconds of real time.
class RewardFailedToLoadPanel : public Component {
  public:
    ORBITUNE_CLONABLE(RewardFailedToLoadPanel)

    static constexpr double ShownMs = 2000.0;

    GameObject* animationPanel = nullptr;  // scene-set

    // Shows the notice; it hides itself two seconds later.
    void TogglePanel();

    void RemapReferences(const CloneMap& map) override;

  private:
    Routine ShowNotice();
};

}  // namespace orbitune
