/*
 * Works out how many screen pixels one canvas unit takes, and from that the canvas size and the
 * conversions between viewport and canvas points. Nothing is cached: each call asks the Device
 * again, so a resized window takes effect at once.
 */
#include "platform/ui/Canvas.h"

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

#include <algorithm>
#include <cmath>

namespace orbitune {

float Canvas::ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, CanvasScaleMode mode,
                             float matchWidthOrHeight) {
    // An empty screen or reference gives scale 1, which keeps the divisions and logarithms below
    // defined.
    if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) {
        return 1.0f;
    }
    // With a 2160 x 1920 screen and a 1080 x 1920 reference the ratios are 2 and 1. Expand takes
    // 1; a match of 0.5 gives about 1.41.
    const glm::vec2 ratio = screen / reference;
    if (mode == CanvasScaleMode::Expand) {
        return std::min(ratio.x, ratio.y);
    }
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logScale = std::log2(ratio.x) * (1.0f - match) + std::log2(ratio.y) * match;
    return std::exp2(logScale);
}

glm::vec2 Canvas::screenSize() const {
    if (const Device* device = gameObject().engine().Get<Device>()) {
        if (device->screenWidth() > 0 && device->screenHeight() > 0) {
            return {static_cast<float>(device->screenWidth()),
                    static_cast<float>(device->screenHeight())};
        }
    }
    return referenceResolution;
}

float Canvas::scaleFactor() const {
    return ScaleFactorFor(screenSize(), referenceResolution, scaleMode, matchWidthOrHeight);
}

glm::vec2 Canvas::size() const {
    return screenSize() / scaleFactor();
}

glm::vec2 Canvas::ViewportToCanvas(glm::vec2 viewport) const {
    return viewport * size();
}

glm::vec2 Canvas::CanvasToViewport(glm::vec2 canvasPoint) const {
    return canvasPoint / size();
}

}  // namespace orbitune
