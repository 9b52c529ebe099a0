/*
 * Turns banner sizes into fractions of a fixed reference screen and tests points against
 * rectangles.
 */
#include "platform/ads/ShownAd.h"

#include <algorithm>

namespace orbitune::ads::AdLayout {

namespace {
constexpr float ScreenWidthDp = 360.0f;
constexpr float ScreenHeightDp = 640.0f;
}  // namespace

// A 320 by 50 banner gets width 0.889, height 0.078 and x 0.056; y is 0 at the bottom and 0.922 at
// the top. Larger sizes are capped at the full screen.
glm::vec4 BannerRect(const BannerOnScreen& banner) {
    float width = std::min(1.0f, static_cast<float>(banner.size.width) / ScreenWidthDp);
    float height = std::min(1.0f, static_cast<float>(banner.size.height) / ScreenHeightDp);
    float y = banner.position == AdPosition::Bottom ? 0.0f : 1.0f - height;
    return {0.5f - width / 2.0f, y, width, height};
}

// All four edges count as inside.
bool Contains(const glm::vec4& rect, glm::vec2 point) {
    return point.x >= rect.x && point.x <= rect.x + rect.z && point.y >= rect.y &&
           point.y <= rect.y + rect.w;
}

}  // namespace orbitune::ads::AdLayout
