#pragma once

#include "platform/Component.h"

namespace orbitune {

// The screen's ratio class, taken once at creation: 0 for portrait screens around 9:16,
// 1 for tall ones around 9:20; a ratio in neither band keeps the scene's value.
class ScreenRatioController : public Component {
  public:
    ORBITUNE_CLONABLE(ScreenRatioController)

    static inline ScreenRatioController* Instance = nullptr;

    // Scene-set default, then the class.
    int32_t currentRatio = 0;

    // The class of width / height, or `fallback` when it is in neither band.
    static int RatioClass(int width, int height, int fallback);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace orbitune
