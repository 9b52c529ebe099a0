#pragma once

#include "platform/ads/AdTypes.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace orbitune::ads {

// The full-screen ad on screen, as the window draws it: the whole window covered, the
// countdown, and the close button once it may be pressed.
struct ShownAd {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    double lengthSeconds = 0.0;
    double secondsLeft = 0.0;
    // A rewarded ad can be closed at any time (before its end it pays nothing); other
    // formats once their countdown has run out.
    bool closeEnabled = false;
    // Rewarded formats: the payout has been made.
    bool rewardEarned = false;
    bool rewarded = false;
};

// The banner on screen.
struct BannerOnScreen {
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
};

// Where the ad overlay puts its parts, in viewport coordinates (0..1, origin bottom-left),
// shared by the window's drawing and its hit tests. A rectangle is {x, y, width, height}.
namespace AdLayout {

// The close button: a square in the top-right corner of a full-screen ad.
inline constexpr glm::vec4 CloseButton{0.86f, 0.91f, 0.11f, 0.06f};

// The banner strip for a portrait screen of 360 by 640 density-independent pixels,
// centred at the anchored edge.
glm::vec4 BannerRect(const BannerOnScreen& banner);

bool Contains(const glm::vec4& rect, glm::vec2 point);

}  // namespace AdLayout

}  // namespace orbitune::ads
