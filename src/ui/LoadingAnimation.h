#pragma once

#include "platform/Component.h"

#include <string>

namespace orbitune {

class Text;

// "Loading" with growing dots while shown: none, one, two, three, then none again, one
// step per second of game time.
class LoadingAnimation : public Component {
  public:
    ORBITUNE_CLONABLE(LoadingAnimation)

    static inline const char* Word = "Loading";
    static constexpr int DotsBeforeRestart = 4;

    // Starts the dots; a second start runs a second routine, and only the newer one can
    // then be stopped.
    void StartLoadingAnimation();
    void StopLoadingAnimation();

    void OnEnable() override;
    void OnDisable() override;

  private:
    Routine Dots();

    Text* _text = nullptr;
    RoutineHandle _animationCoroutine;
};

}  // namespace orbitune
