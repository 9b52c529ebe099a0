#pragma once

#include <glm/vec4.hpp>

#include <string>

namespace orbitune {

class AdManager;
class BannerAd;
class GameObject;
class InAppAdsLoader;
class InterstitialAd;
class Scene;
class Settings;

// The game's own house ads in the scene: the rotating banner at the bottom of the screen,
// the two-part video interstitial and the feed's video view, on a canvas of their own
// between the game's interface and the ad network's overlay. Records and addresses come
// from the settings (relative links resolved against the content base).
struct HouseAdsAssembly {
    static constexpr int SortingOrder = 900;
    // The banner's strip across the bottom of the screen (x, y, width, height): the game's
    // screens keep their content above it.
    static constexpr glm::vec4 BannerRect{0.0f, 0.0f, 1.0f, 0.1f};
    // Where the feed view sits on its screen's content (x, y from the bottom left, width,
    // height): a band at its foot, which is above the banner's strip.
    static constexpr glm::vec4 FeedViewRect{0.08f, 0.015f, 0.84f, 0.13f};

    AdManager* manager = nullptr;
    BannerAd* banner = nullptr;
    InterstitialAd* interstitial = nullptr;
    InAppAdsLoader* feedView = nullptr;

    static HouseAdsAssembly Build(Scene& scene, GameObject& parent, const Settings* settings);
    // Moves the feed view onto a screen's content: it plays (a new element each time)
    // whenever that screen is shown.
    void PlaceFeedView(GameObject& screenContent) const;
};

}  // namespace orbitune
