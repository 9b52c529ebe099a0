/*
 * Drives the ball shop by clicks on the shipped layout and reads the outcome back from stored
 * values, from which buttons are active and from which child of the ball is on. Ownership is
 * stored under the ball's index as a key ("2" for ball 2), the ball in use under "CurrentBall". A
 * test calls Launch, then OpenBallShop, which sets the controller that the helpers read;
 * OpenDiamondShop starts from that open screen. Balls are gained in two ways, by a video on the
 * screen itself or by diamonds in the older list.
 */
#include "data/PrefKeys.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerCollider.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/Transform.h"
#include "platform/ads/AdNetwork.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/NetworkAdManager.h"
#include "support/ShopScene.h"
#include "ui/BallShopItem.h"
#include "ui/BallShopScreenController.h"
#include "ui/DemoBall.h"
#include "ui/Shop.h"
#include "ui/ShopButton.h"

#include <gtest/gtest.h>

namespace orbitune::testing {
namespace {

constexpr const char* Screen_ = "BallShopScreen/Content";

// The shipped ball shop screen, opened through the play screen's skins button, and the
// older diamond list it leads to.
class BallShopTest : public ShopScene {
  protected:
    // Null until OpenBallShop has run; SelectedBorders reads it without a check.
    BallShopScreenController* controller = nullptr;

    // Returns void because gtest's ASSERT macros require it; a failure here leaves this helper,
    // not the test that called it.
    void OpenBallShop() {
        ASSERT_TRUE(Click("PlayScreen/Content/Skins_Button"));
        ASSERT_TRUE(Shown(Screen::BallShopScreen));
        controller = Find("BallShopScreen")->GetComponent<BallShopScreenController>();
        ASSERT_NE(controller, nullptr);
        backend->RunFrames(2);
    }
    UiClickResult ClickItem(int k) { return Click(Find(Item(k))); }
    static std::string Item(int k) {
        return std::string(Screen_) + "/Items/Item" + std::to_string(k);
    }
    GameObject* UseButton() const { return Find(std::string(Screen_) + "/Use_Button"); }
    GameObject* UnlockButton() const {
        return Find(std::string(Screen_) + "/UnlockUsingVideo_Button");
    }
    // Counts over all items, so a result of 1 after a second selection also shows that the
    // previous item gave up its selected border.
    int SelectedBorders() const {
        int selected = 0;
        for (BallShopItem* item : controller->allItems) {
            selected += item->borderImage->sprite == item->selectedBorder ? 1 : 0;
        }
        return selected;
    }
    // The index of the first active child of the ball, or -1 when none is. The childCount() - 1
    // bound leaves out the last child: with 5 children only 0 to 3 can be returned.
    int ActiveSkin() const {
        const Transform& ball = scene->ball->transform();
        for (int k = 0; k < ball.childCount() - 1; ++k) {
            if (ball.GetChild(k)->gameObject().activeSelf()) {
                return k;
            }
        }
        return -1;
    }
    // The older list, through the screen's diamonds button.
    Shop* OpenDiamondShop() {
        // EXPECT, since ASSERT cannot be used in a function that returns a value; callers check
        // the returned pointer instead.
        EXPECT_TRUE(Click(std::string(Screen_) + "/Diamonds_Button"));
        backend->RunFrames(2);
        return Find(std::string(Screen_) + "/DiamondShop/List")->GetComponent<Shop>();
    }
    std::string Entry(int k) const {
        return std::string(Screen_) + "/DiamondShop/List/Entry" + std::to_string(k);
    }
};

TEST_F(BallShopTest, SelectionShowsUseForOwnedAndUnlockForTheOthers) {
    Launch();
    OpenBallShop();
    // A fresh install: the starting ball is the player's and is selected.
    EXPECT_EQ(Pref("0"), 1);
    EXPECT_EQ(controller->currentlySelectedItem(), 0);
    EXPECT_EQ(SelectedBorders(), 1);
    EXPECT_TRUE(UseButton()->activeSelf());
    EXPECT_FALSE(UnlockButton()->activeSelf());

    UiClickResult click = ClickItem(3);
    ASSERT_TRUE(click) << click.problem;
    EXPECT_EQ(controller->currentlySelectedItem(), 3);
    EXPECT_EQ(SelectedBorders(), 1);
    EXPECT_EQ(controller->allItems[3]->borderImage->sprite, "ui/item_border_selected");
    EXPECT_FALSE(UseButton()->activeSelf());
    EXPECT_TRUE(UnlockButton()->activeSelf());
    // The preview ball wears skin 3's mesh and turns 250 degrees a second.
    const Renderer* demo = Find(std::string(Screen_) + "/DemoBall")->GetComponent<Renderer>();
    EXPECT_EQ(demo->mesh, scene->skins[3]->gameObject().GetComponent<Renderer>()->mesh);
    const glm::quat before = demo->transform().localRotation();
    backend->RunFrames(30);
    // inverse(before) * now is the turn made between the two readings. 30 frames at 60 a second
    // are 0.5 s, and 0.5 * 250 is 125 degrees; the tolerance of 6 is about one and a half frames'
    // turn (250 / 60 is 4.2).
    const float turned =
        glm::degrees(glm::angle(glm::inverse(before) * demo->transform().localRotation()));
    EXPECT_NEAR(turned, 125.0f, 6.0f);
}

TEST_F(BallShopTest, AWatchedVideoUnlocksTheSelectionAtOnceAndUseWearsItOnTheNextRun) {
    Launch();
    OpenBallShop();
    ASSERT_TRUE(ClickItem(2));
    ads::AdNetwork& network = services->adNetwork();

    // Kept only to be compared: a different pointer later means that another ad has taken the
    // place of the one used up.
    const void* firstVideo = scene->ads->rewardedAd.get();
    // Has to be scripted before the click that shows the video. It covers this one show: the
    // second video below has no script and pays.
    network.ScriptShow(ads::AdFormat::Rewarded, ads::ShowOutcome::CloseBeforePayout());
    ASSERT_TRUE(Click(UnlockButton()));
    AdvanceAds(20.0);
    EXPECT_EQ(Pref("2"), 0);
    EXPECT_TRUE(UnlockButton()->activeSelf());

    // Waits for the replacement ad in steps of 1.0, at most 30 of them, before the button is
    // pressed again.
    for (int i = 0; i < 30 && scene->ads->rewardedAd.get() == firstVideo; ++i) {
        AdvanceAds(1.0);
    }
    ASSERT_TRUE(Click(UnlockButton()));
    AdvanceAds(20.0);
    EXPECT_EQ(Pref("2"), 1);
    EXPECT_TRUE(UseButton()->activeSelf()) << "without selecting again";
    EXPECT_FALSE(UnlockButton()->activeSelf());
    EXPECT_EQ(Pref("CurrentBall"), 0) << "unlocked, not yet in use";

    ASSERT_TRUE(Click(UseButton()));
    EXPECT_EQ(Pref("2"), 1);
    EXPECT_EQ(Pref("CurrentBall"), 2);
    EXPECT_TRUE(Shown(Screen::PlayScreen));
    ASSERT_TRUE(Click("PlayScreen/Content/Play_Button"));
    EXPECT_EQ(ActiveSkin(), 2);
}

TEST_F(BallShopTest, TheDiamondListSellsAtExactlyThePrice) {
    Launch();
    OpenBallShop();
    Shop* shop = OpenDiamondShop();
    ASSERT_NE(shop, nullptr);
    // Read from the shop, so the test holds whatever the price is; it must be above 0, or price -
    // 1 would be a negative balance.
    const int price = shop->PriceOf(1);
    ASSERT_GT(price, 0);
    auto* entry = Find(Entry(1))->GetComponent<ShopButton>();
    Button* buy = entry->BuyButton();
    EXPECT_EQ(entry->Part(0)->GetComponent<Image>()->gameObject().name, "Picture");
    EXPECT_EQ(buy->gameObject().transform().GetChild(0)->gameObject().GetComponent<Text>()->text,
              std::to_string(price));
    // The starting ball shows its use button, the others their price.
    EXPECT_TRUE(Find(Entry(0))->GetComponent<ShopButton>()->Part(1)->activeSelf());
    EXPECT_TRUE(buy->gameObject().activeSelf());

    // The button follows the balance on a frame, so one is run before interactable is read.
    SetDiamonds(price - 1);
    backend->RunFrames(1);
    EXPECT_FALSE(buy->interactable);
    EXPECT_FALSE(Click(&buy->gameObject())) << "one diamond short";
    EXPECT_EQ(Pref("1"), 0);

    SetDiamonds(price);
    backend->RunFrames(1);
    EXPECT_TRUE(buy->interactable);
    LogCapture log;
    ASSERT_TRUE(Click(&buy->gameObject()));
    EXPECT_TRUE(log.Contains("Buying a new Ball."));
    EXPECT_EQ(Pref("1"), 1);
    // Unlike the video unlock, a purchase puts the ball in use at once, without a press of the use
    // button.
    EXPECT_EQ(Pref("CurrentBall"), 1);
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_FALSE(buy->gameObject().activeSelf());
    EXPECT_TRUE(entry->Part(1)->activeSelf());
    backend->RunFrames(1);
    EXPECT_EQ(Find("BallShopScreen/Content/Header/Diamonds/Count")->GetComponent<Text>()->text,
              "0");

    // Leaving the list puts the skin in use on the ball; the next run wears it.
    ASSERT_TRUE(Click(std::string(Screen_) + "/DiamondShop/Close_Button"));
    EXPECT_EQ(ActiveSkin(), 1);
    ASSERT_TRUE(Click(std::string(Screen_) + "/Header/Back_Button"));
    ASSERT_TRUE(Click("PlayScreen/Content/Play_Button"));
    EXPECT_EQ(ActiveSkin(), 1);
}

// The skin, the skin in use and the new balance go to the file together.
TEST_F(BallShopTest, APurchaseReachesTheStoreInOneTransaction) {
    Launch();
    OpenBallShop();
    Shop* shop = OpenDiamondShop();
    ASSERT_NE(shop, nullptr);
    SetDiamonds(shop->PriceOf(1));
    // Without this frame the button would still reflect the old balance and the click could be
    // refused.
    backend->RunFrames(1);
    Button* buy = Find(Entry(1))->GetComponent<ShopButton>()->BuyButton();
    // Counts the store commits made during the click. Writing the three values checked below one
    // by one would give more than 1, and an exit between them could keep the ball but lose the
    // payment.
    EXPECT_EQ(CommitsOfClick(&buy->gameObject()), 1);
    EXPECT_EQ(Pref("1"), 1);
    EXPECT_EQ(Pref("CurrentBall"), 1);
    EXPECT_EQ(Diamonds(), 0);
}

}  // namespace
}  // namespace orbitune::testing
