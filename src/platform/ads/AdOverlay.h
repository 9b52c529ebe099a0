#pragma once

#include "platform/Component.h"
#include "platform/GameHold.h"

#include <glm/vec4.hpp>

#include <vector>

namespace orbitune {
class AudioSource;
class RectTransform;
class Text;
}  // namespace orbitune

namespace orbitune::ads {

class AdNetwork;
struct ShownAd;

// Draws what the ad network has on screen, on a canvas of its own above the game's: a
// shown full-screen ad covers the window (backdrop, format name, the creative's area,
// the countdown and, once it may be pressed, the close button) and the banner takes its
// strip. What the creative shows, and the banner's caption, the game supplies: it adds
// its own components under creativeArea() (shown only while an ad is up) and sets
// bannerText(). Presses over an ad go to the network and never reach the
// game's buttons below (the backdrop and the strip take the pointer).
//
// Keys and controllers: the back key presses the close button once it shows, and so do
// Return, Space and A when closing costs nothing (a rewarded ad that has paid). A press
// that comes within pressGuardSeconds of the ad coming up is not taken: it was meant for
// the game below, not for the ad.
//
// While a full-screen ad is up the game is held, as a phone pauses an app under an ad:
// game time stops (the game-over countdown cannot run out under a rewarded video) and
// the sounds playing pause. When the ad closes the time scale comes back only if nobody
// changed it meanwhile, and the sounds paused here resume.
//
// Needs the AdNetwork service; without one it shows nothing.
class AdOverlay : public Component {
  public:
    // Above every canvas of the game.
    static constexpr int SortingOrder = 1000;
    // As the game's interface does for a layer that has just come on top.
    static constexpr double PressGuardSeconds = 0.3;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    bool holdingGame() const { return _hold.holding(); }
    GameObject* fullScreen() const { return _fullScreen; }
    GameObject* banner() const { return _banner; }
    GameObject* closeButton() const { return _close; }
    Text* formatText() const { return _format; }
    Text* countdownText() const { return _countdown; }
    GameObject* creativeArea() const { return _creativeArea; }
    Text* bannerText() const { return _bannerText; }

  private:
    AdNetwork* Network() const;
    void ShowFullScreen(const ShownAd& ad);
    void PressClose(bool onlyWithoutLoss);

    GameObject* Element(const char* name, GameObject& parent, const glm::vec4& viewportRect);

    GameObject* _fullScreen = nullptr;
    GameObject* _banner = nullptr;
    RectTransform* _bannerRect = nullptr;
    GameObject* _close = nullptr;
    Text* _format = nullptr;
    Text* _countdown = nullptr;
    GameObject* _creativeArea = nullptr;
    Text* _bannerText = nullptr;

    GameHold _hold;
    bool _adShown = false;
    double _shownSince = 0.0;
};

}  // namespace orbitune::ads
