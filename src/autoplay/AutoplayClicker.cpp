#include "autoplay/AutoplayClicker.h"

#include "autoplay/AutoplayWaits.h"
#include "platform/FrameDriver.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/ShownAd.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiClick.h"
#include "scene/GameScene.h"
#include "services/InterstitialAd.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace orbitune {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kAdLimit{60};
// A second press on an ad's close button only when the first was lost.
constexpr std::chrono::seconds kPressAgainAfter{5};
constexpr int kClickAttempts = 3;
// A house video's skip button shows within half a minute.
constexpr int kSkipButtonFrames = 60 * 30;

// A player closes an ad once its close button shows; a rewarded one, not before it has
// paid (closed early it pays nothing).
bool WouldClose(const ads::ShownAd& ad) {
    return ad.closeEnabled && (!ad.rewarded || ad.rewardEarned);
}

glm::vec2 CloseButtonCenter() {
    const glm::vec4 close = ads::AdLayout::CloseButton;
    return {close.x + close.z / 2.0f, close.y + close.w / 2.0f};
}

}  // namespace

AutoplayClicker::AutoplayClicker(GameScene& scene, FrameDriver& backend,
                                 const ads::AdNetwork& network, const AutoplayWaits& waits)
    : _scene(scene), _backend(backend), _network(network), _waits(waits) {}

bool AutoplayClicker::Click(const std::string& path) const {
    Button* button = _scene.layout.FindButton(path);
    if (!button) {
        Log::Error("Autoplay: there is no button " + path);
        return false;
    }
    return ClickButton(*button, path);
}

bool AutoplayClicker::ClickButton(Button& button, const std::string& name) const {
    // A full-screen ad covers the buttons until it closes; one may also come up during the
    // press.
    UiClickResult result;
    for (int attempt = 0; attempt < kClickAttempts && !result; ++attempt) {
        WaitOutAd();
        DismissHouseAd();
        result = UiClick::ClickButton(_backend, button);
        if (!_network.shownAd()) {
            break;
        }
    }
    if (!result) {
        const std::string line = "Autoplay: " + (name.empty() ? button.gameObject().name : name) +
                                 " could not be clicked: " + result.problem;
        Log::Error(line);
        std::fprintf(stderr, "orbitune: %s\n", line.c_str());
    }
    return result.clicked;
}

void AutoplayClicker::WaitOutAd() const {
    if (!_network.shownAd()) {
        return;
    }
    // The game is held under the ad; the ad's own clock runs in real time.
    const bool closesByItself = _network.config().closesByItself;
    const auto until = Clock::now() + kAdLimit;
    std::optional<Clock::time_point> pressedAt;
    while (Clock::now() < until) {
        const std::optional<ads::ShownAd> shown = _network.shownAd();
        if (!shown) {
            break;
        }
        // One press; another only if the first was lost (the close runs on the ad's thread).
        const bool pressAgain = !pressedAt || Clock::now() - *pressedAt > kPressAgainAfter;
        if (!closesByItself && WouldClose(*shown) && pressAgain) {
            UiClick::Tap(_backend, CloseButtonCenter());
            pressedAt = Clock::now();
            continue;
        }
        if (!_backend.RunFrame()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more frame takes the overlay down.
    _backend.RunFrame();
}

void AutoplayClicker::DismissHouseAd() const {
    InterstitialAd* house = _scene.houseAds.interstitial;
    if (!house || !house->isShown()) {
        return;
    }
    // As a player would: skip the video once the button shows, then close the end card.
    if (house->shownPhase() == 0) {
        _waits.ForFrames(
            [&] { return house->shownPhase() != 0 || house->skipButton->activeInHierarchy(); },
            kSkipButtonFrames);
        if (house->shownPhase() == 0) {
            UiClick::ClickButton(_backend, *house->skipButton->GetComponent<Button>());
        }
    }
    if (house->isShown()) {
        UiClickResult closed =
            UiClick::ClickButton(_backend, *house->closeButton->GetComponent<Button>());
        if (!closed) {
            Log::Error("Autoplay: the house ad could not be closed: " + closed.problem);
        }
    }
}

}  // namespace orbitune
