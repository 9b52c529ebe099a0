/*
 * Sorts the screen's width to height ratio into a class once, in Awake, for the instance that
 * claims the single slot.
 */
#include "ui/ScreenRatioController.h"

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/SingleInstance.h"

#include <cmath>

namespace orbitune {
namespace {

constexpr float Portrait916 = 0.5625f;
constexpr float Tall920 = 0.45f;
constexpr float Band = 0.05f;

}  // namespace

// The bands are about 0.5125 to 0.6125 and 0.40 to 0.50, so they do not overlap. 1080x1920 gives
// 0.5625 and class 0, 1080x2400 gives 0.45 and class 1, 1536x2048 gives 0.75 and the fallback.
int ScreenRatioController::RatioClass(int width, int height, int fallback) {
    if (height <= 0) {
        return fallback;
    }
    const float r = static_cast<float>(width) / static_cast<float>(height);
    if (std::fabs(r - Portrait916) < Band) {
        return 0;
    }
    if (std::fabs(r - Tall920) < Band) {
        return 1;
    }
    return fallback;
}

void ScreenRatioController::Awake() {
    if (!ClaimSingleInstance(Instance, this)) {
        return;
    }
    if (const Device* device = engine().Get<Device>()) {
        currentRatio = RatioClass(device->screenWidth(), device->screenHeight(), currentRatio);
    }
}

void ScreenRatioController::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

}  // namespace orbitune
