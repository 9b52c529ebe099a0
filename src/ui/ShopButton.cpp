/*
 * Runs one shop entry: it shows the use or the buy button according to stored ownership and passes
 * presses on to Shop. CheckBought reads ownership and the ball in use from PlayerPrefs and keeps
 * no copy, so code that changes either has to call it again. Previews, diamond purchases and uses
 * go through Shop::instance, while a free entry shows a rewarded ad whose callback writes the
 * prefs itself.
 */
#include "ui/ShopButton.h"

#include "data/PrefKeys.h"
#include "gameplay/Player.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AnalyticsController.h"
#include "services/NetworkAdManager.h"
#include "ui/Shop.h"

namespace orbitune {

GameObject* ShopButton::Part(int child) const {
    Transform* part = transform().GetChild(child);
    return part ? &part->gameObject() : nullptr;
}

Button* ShopButton::BuyButton() const {
    GameObject* buy = Part(2);
    return buy ? buy->GetComponent<Button>() : nullptr;
}

GameObject* ShopButton::PriceLabel() const {
    GameObject* buy = Part(2);
    Transform* label = buy ? buy->transform().GetChild(0) : nullptr;
    return label ? &label->gameObject() : nullptr;
}

void ShopButton::OnEnable() {
    CheckBought();
}

void ShopButton::Start() {
    if (Button* own = gameObject().GetComponent<Button>()) {
        own->onClick.AddListener([this] { ButtonFunction(); });
    }
    if (Button* buy = BuyButton()) {
        buy->onClick.AddListener([this] { ButtonFunction2(); });
    }
    GameObject* use = Part(1);
    if (Button* useButton = use ? use->GetComponent<Button>() : nullptr) {
        useButton->onClick.AddListener([this] { ButtonFunction3(); });
    }
}

void ShopButton::CheckBought() {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    // The key depends on index, which Shop::OnEnable sets from the entry's position in the list.
    // Without PlayerPrefs the entry counts as not owned and offers buy.
    const bool owned = prefs && prefs->GetInt(PrefKeys::BallOwned(index), 0) == 1;
    if (GameObject* use = Part(1)) {
        use->SetActive(owned);
        // The ball in use says so; every other owned entry offers to be used.
        const bool inUse = owned && prefs && ReadPref(*prefs, PrefKeys::CurrentBall) == index;
        Transform* caption = use->transform().GetChild(0);
        if (Text* text = caption ? caption->gameObject().GetComponent<Text>() : nullptr) {
            text->text = inUse ? InUseLabel : UseLabel;
        }
    }
    if (GameObject* buy = Part(2)) {
        buy->SetActive(!owned);
    }
}

// Restores the icon and the flag but not the price text, which Shop::OnEnable writes. If a link in
// the chain from buy to label to icon is absent, the picture stays as it is and the flag is still
// cleared.
void ShopButton::SetPaid() {
    GameObject* label = PriceLabel();
    Transform* icon = label ? label->transform().GetChild(0) : nullptr;
    if (Image* image = icon ? icon->gameObject().GetComponent<Image>() : nullptr) {
        image->sprite = diamondImage;
    }
    isAvailableForFree = false;
}

void ShopButton::SetIsAvailableForFree() {
    GameObject* label = PriceLabel();
    if (Text* text = label ? label->GetComponent<Text>() : nullptr) {
        text->text = FreeLabel;
    }
    // Shop::Update reads this flag and keeps the buy button pressable whatever the diamond
    // balance; ButtonFunction2 reads it to choose the ad over the payment.
    isAvailableForFree = true;
}

// The entry itself: the ball shows that skin as a preview.
void ShopButton::ButtonFunction() {
    if (Shop::instance) {
        Shop::instance->OnClick(index);
    }
}

void ShopButton::ButtonFunction2() {
    Log::Info("Buying a new Ball.");
    AnalyticsController* analytics = AnalyticsController::Instance;
    // A paid entry ends here: Shop::OnBuy writes the ownership, takes the diamonds and refreshes
    // the list. The code below is for free entries only.
    if (!isAvailableForFree) {
        if (analytics) {
            analytics->SendBoughtBallWithCoins(index);
        }
        if (Shop::instance) {
            Shop::instance->OnBuy(index);
        }
        return;
    }
    if (analytics) {
        analytics->SendBoughtBallWithAds(index);
    }
    NetworkAdManager* ads = NetworkAdManager::Instance;
    if (!ads) {
        return;
    }
    // Set before the ad is requested, because the callback takes the rewarded ball from the ad
    // manager and not from this entry.
    ads->currentBallRewardIndex = index;
    ads->ShowRewardedAd([this, ads] {
        if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
            prefs->SetInt(PrefKeys::BallOwned(ads->currentBallRewardIndex), 1);
            WritePref(*prefs, PrefKeys::CurrentBall, ads->currentBallRewardIndex);
        }
        Player::Instance->ChangePlayerSkin();
        CheckBought();
    });
}

void ShopButton::ButtonFunction3() {
    if (auto* client = engine().Get<analytics::AnalyticsClient>()) {
        client->AddDesignEvent("USED_BALL_ADS", index);
    }
    if (Shop::instance) {
        Shop::instance->OnUse(index);
    }
}

}  // namespace orbitune
