/*
 * Builds the ad canvas once in Awake, then in every Update redraws it from what the network
 * reports as being on screen. Pointer presses go to the network, which decides what they hit; the
 * back and submit keys go through PressClose. The overlay never closes an ad itself: it asks the
 * network and draws the state it reads back. Between frames it remembers whether an ad was up and
 * since when, for the press guard, and the hold on the game, which OnDisable must release.
 */
#include "platform/ads/AdOverlay.h"

#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace orbitune::ads {
namespace {

// Where the creative goes, in the middle of the ad.
constexpr glm::vec4 CreativeRect{0.2f, 0.36f, 0.6f, 0.3375f};
// Each is {x, y, width, height} with y measured from the bottom, so the format name fills 0.76 to
// 0.84 of the height, above the creative, which ends at 0.6975. The countdown shares the close
// button's band, 0.91 to 0.97, at the opposite side.
constexpr glm::vec4 FormatRect{0.05f, 0.76f, 0.9f, 0.08f};
constexpr glm::vec4 CountdownRect{0.05f, 0.91f, 0.2f, 0.06f};
constexpr glm::vec4 CaptionRect{0.05f, 0.22f, 0.9f, 0.06f};

std::string FormatLabel(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "Rewarded video";
        case AdFormat::RewardedInterstitial:
            return "Rewarded interstitial";
        case AdFormat::AppOpen:
            return "App open ad";
        case AdFormat::Banner:
            return "Banner";
    }
    // Reached only by a value outside the enumerators.
    return "Ad";
}

Text* AddLabel(GameObject& object, std::string text, float size, bool bold = false) {
    auto* label = object.AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = size;
    label->bold = bold;
    return label;
}

// Accepts null, and calls SetActive only on a change, so Update can call it every frame.
void SetShown(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) {
        object->SetActive(shown);
    }
}

}  // namespace

// Looked up on each call rather than kept, so callers must test for null every time.
AdNetwork* AdOverlay::Network() const {
    return engine().Get<AdNetwork>();
}

GameObject* AdOverlay::Element(const char* name, GameObject& parent,
                               const glm::vec4& viewportRect) {
    GameObject* object = gameObject().scene().CreateObject(name, &parent.transform());
    auto* rect = object->AddComponent<RectTransform>();
    // The parent covers the whole canvas, that is the viewport: its fractions are viewport
    // coordinates.
    rect->anchorMin = {viewportRect.x, viewportRect.y};
    // With the size delta at zero the anchors alone set the rectangle: CreativeRect runs from x
    // 0.2 to 0.8 and from y 0.36 to 0.6975. {0, 0, 1, 1} fills the parent.
    rect->anchorMax = {viewportRect.x + viewportRect.z, viewportRect.y + viewportRect.w};
    rect->sizeDelta = {0.0f, 0.0f};
    return object;
}

void AdOverlay::Awake() {
    auto* canvas = gameObject().AddComponent<Canvas>();
    canvas->sortingOrder = SortingOrder;
    gameObject().AddComponent<RectTransform>()->StretchToParent();

    // A starting rectangle only; Update moves the anchors whenever there is a banner to show.
    _banner = Element("Banner", gameObject(), {0.0f, 0.0f, 1.0f, 0.1f});
    _bannerRect = _banner->GetComponent<RectTransform>();
    auto* strip = _banner->AddComponent<Image>();
    strip->color = Color::FromBytes(250, 250, 245);
    GameObject* bannerText = Element("Label", *_banner, {0.0f, 0.0f, 1.0f, 1.0f});
    _bannerText = AddLabel(*bannerText, "Ad", 30.0f);
    _bannerText->color = Color::FromBytes(40, 40, 60);

    _fullScreen = Element("FullScreenAd", gameObject(), {0.0f, 0.0f, 1.0f, 1.0f});
    auto* backdrop = _fullScreen->AddComponent<Image>();
    backdrop->color = Color(0.03f, 0.03f, 0.08f, 0.96f);

    _format = AddLabel(*Element("Format", *_fullScreen, FormatRect), "", 84.0f, true);
    _countdown = AddLabel(*Element("Countdown", *_fullScreen, CountdownRect), "", 64.0f, true);
    AddLabel(*Element("Caption", *_fullScreen, CaptionRect), "Your ad could be here", 48.0f)
        ->color = Color(0.75f, 0.75f, 0.85f, 1.0f);

    _creativeArea = Element("Creative", *_fullScreen, CreativeRect);

    _close = Element("Close", *_fullScreen, AdLayout::CloseButton);
    auto* button = _close->AddComponent<Image>();
    button->sprite = "ui/circle";
    button->color = Color(1.0f, 1.0f, 1.0f, 0.9f);
    AddLabel(*Element("X", *_close, {0.0f, 0.0f, 1.0f, 1.0f}), "X", 56.0f, true)->color =
        Color::FromBytes(20, 20, 30);

    auto* layer = _fullScreen->AddComponent<UiLayer>();
    layer->takesFocus = false;
    layer->onBack = [this] { PressClose(false); };
    layer->onSubmit = [this] { PressClose(true); };

    SetShown(_banner, false);
    SetShown(_fullScreen, false);
}

// With `onlyWithoutLoss` set, a rewarded ad that has not paid yet stays open. Halfway through a
// rewarded video, back closes it and forfeits the reward, while submit does nothing.
void AdOverlay::PressClose(bool onlyWithoutLoss) {
    AdNetwork* network = Network();
    const std::optional<ShownAd> shown = network ? network->shownAd() : std::nullopt;
    if (!shown || !shown->closeEnabled) {
        return;
    }
    if (onlyWithoutLoss && shown->rewarded && !shown->rewardEarned) {
        return;
    }
    network->PressCloseButton();
}

void AdOverlay::Update() {
    AdNetwork* network = Network();
    std::optional<ShownAd> shown = network ? network->shownAd() : std::nullopt;
    std::optional<BannerOnScreen> strip = network ? network->bannerOnScreen() : std::nullopt;

    // Runs only on the frame an ad appears or goes. The clock is the unscaled one because the hold
    // stops game time, and the guard would then never run out.
    if (shown.has_value() != _adShown) {
        _adShown = shown.has_value();
        _shownSince = time().unscaledTime();
    }
    // With an ad first seen at 12.0 s, a press at 12.2 is dropped and one at 12.4 goes through.
    // With no ad up there is no guard, so banner presses pass at once.
    const bool tooSoon = _adShown && time().unscaledTime() - _shownSince < PressGuardSeconds;
    if (network && input().GetMouseButtonDown(0) && !tooSoon) {
        network->HandlePointerDown(input().mousePositionViewport());
        // The press may have closed the ad: draw what is left.
        shown = network->shownAd();
    }

    SetShown(_banner, strip.has_value());
    if (strip) {
        const glm::vec4 rect = AdLayout::BannerRect(*strip);
        _bannerRect->anchorMin = {rect.x, rect.y};
        _bannerRect->anchorMax = {rect.x + rect.z, rect.y + rect.w};
    }
    SetShown(_fullScreen, shown.has_value());
    if (shown) {
        ShowFullScreen(*shown);
    }
    // Comes after the press is handled, so an ad closed by it releases the game in the same frame.
    _hold.Hold(shown.has_value(), gameObject().scene(), time());
}

void AdOverlay::ShowFullScreen(const ShownAd& ad) {
    _format->text = FormatLabel(ad.format);
    // Rounded up so the label goes blank only when the time is really over: 4.2 shows 5, 0.1 shows
    // 1, and zero or less shows nothing.
    const int left = static_cast<int>(std::ceil(std::max(0.0, ad.secondsLeft)));
    _countdown->text = left > 0 ? std::to_string(left) : std::string();
    SetShown(_close, ad.closeEnabled);
}

// A disabled overlay gets no Update to let the game go, so an ad still up would leave it held.
void AdOverlay::OnDisable() {
    _hold.Hold(false, gameObject().scene(), time());
}

}  // namespace orbitune::ads
