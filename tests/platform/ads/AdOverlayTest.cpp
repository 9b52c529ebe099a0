#include "platform/ads/AdOverlay.h"

#include "gameplay/GameManager.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/RewardedAd.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiClick.h"
#include "platform/ui/UiInput.h"
#include "services/NetworkAdManager.h"
#include "ui/FlowScene.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace orbitune::testing {
namespace {

constexpr int FramesPerSecond = 60;

// Rectangles hold a corner in x and y and a size in z and w.
glm::vec2 Centre(const glm::vec4& rect) {
    return {rect.x + rect.z / 2.0f, rect.y + rect.w / 2.0f};
}

// The interface over a packed song with the ad overlay on top and the ad network's
// clock moved with the frames.
class AdOverlayTest : public FlowFixture {
  protected:
    FlowScene& BuildWithOverlay() {
        FlowScene::Options options;
        options.levels.push_back(FlowScene::PackedLevel(
            "Song", 30.0, 1.0f,
            {GameplayScene::DiskRecord(2.0f), GameplayScene::DiskRecord(3.0f)}));
        FlowScene& f = Build(std::move(options));
        overlay = f.engine().scene().FindObjectOfType<ads::AdOverlay>();
        EXPECT_NE(overlay, nullptr);
        ads::AdNetwork* net = &f.game.adNetwork;
        f.backend().AddTicker([net](double dt) { net->AdvanceClock(dt); });
        EXPECT_TRUE(f.RunUntilShown(Screen::PlayScreen));
        return f;
    }
    ads::AdNetwork& network() { return flow->game.adNetwork; }
    // The network answers on its own thread: waits are bounded by real time.
    bool RunUntil(const std::function<bool()>& condition) {
        return flow->backend().RunUntilWithin(condition, std::chrono::seconds(120));
    }
    long GameOverButtonCalls() const { return overlayLog.Count("gameOver Button."); }
    // A press the moment an ad comes up is not taken: the player's close waits that out.
    void TapClose() {
        flow->RunFrames(static_cast<int>(ads::AdOverlay::PressGuardSeconds * FramesPerSecond) + 1);
        UiClick::Tap(flow->backend(), Centre(ads::AdLayout::CloseButton));
    }

    LogCapture overlayLog;

    ads::AdOverlay* overlay = nullptr;
};

TEST_F(AdOverlayTest, ARewardedVideoHoldsTheGameOverCountdownAndItsContinueLands) {
    FlowScene& f = BuildWithOverlay();
    NetworkAdManager& manager = *f.game.ads;
    ASSERT_TRUE(f.Click("PlayScreen/Content/Play_Button"));
    ASSERT_TRUE(RunUntil([&] { return manager.rewardedAd && manager.rewardedAd->CanShowAd(); }));
    // The banner the run asks for sits on its strip, above the game's canvas.
    ASSERT_TRUE(RunUntil([&] { return network().bannerOnScreen().has_value(); }));
    f.RunFrames(2);
    ASSERT_TRUE(overlay->banner()->activeSelf());
    const glm::vec4 strip = ads::AdLayout::BannerRect(*network().bannerOnScreen());
    EXPECT_EQ(UiInput::RaycastTop(f.engine().scene(), Centre(strip)), overlay->banner());

    f.RunFrames(30);
    for (int hit = 0; hit < GameManager::MaxHealth; ++hit) {
        f.game.game->ReduceHealth();
    }
    ASSERT_TRUE(f.RunUntilShown(Screen::GameOverScreen, 5));
    // The interstitial of the game over comes first; it closes on its own.
    ASSERT_TRUE(RunUntil([&] { return !network().shownAd(); }));
    f.RunFrames(FramesPerSecond / 2);
    Text& countdown = *f.game.ui->GameOver_CountDown_Text;

    network().ScriptShow(ads::AdFormat::Rewarded, ads::ShowOutcome::WaitForClose());
    UiClickResult pressed = f.Click("GameOverScreen/Content/Continue_Button");
    ASSERT_TRUE(pressed) << pressed.problem;
    ASSERT_TRUE(RunUntil([&] { return network().shownAd().has_value(); }));
    f.RunFrames(1);
    ASSERT_TRUE(overlay->fullScreen()->activeSelf());
    EXPECT_EQ(overlay->formatText()->text, "Rewarded video");
    EXPECT_EQ(overlay->countdownText()->text, "2");
    EXPECT_EQ(f.engine().time().timeScale(), 0.0f);
    const std::string heldAt = countdown.text;
    const double gameTime = f.engine().time().time();

    // A press on the game's button under the ad reaches the ad, not the button.
    UiClick::Tap(f.backend(), {0.5f, 0.26f});
    EXPECT_FALSE(f.Click("GameOverScreen/Content/NoThanks_Button"));
    // Far longer than the whole countdown: it stays where it was.
    f.RunFrames(6 * FramesPerSecond);
    EXPECT_EQ(countdown.text, heldAt);
    EXPECT_EQ(f.engine().time().time(), gameTime);
    EXPECT_EQ(GameOverButtonCalls(), 0);
    ASSERT_TRUE(network().shownAd());
    EXPECT_TRUE(network().shownAd()->rewardEarned);
    EXPECT_TRUE(overlay->closeButton()->activeSelf());
    EXPECT_EQ(overlay->countdownText()->text, "");
    // The continue has resumed the song under the ad; it waits with the rest.
    EXPECT_FALSE(f.game.song->isPlaying());

    TapClose();
    EXPECT_FALSE(network().shownAd());
    EXPECT_FALSE(overlay->fullScreen()->activeSelf());
    EXPECT_EQ(f.engine().time().timeScale(), 1.0f);
    f.RunFrames(5 * FramesPerSecond);
    EXPECT_TRUE(f.IsShown(Screen::GamePlayScreen));
    EXPECT_FALSE(f.game.game->isgameover());
    EXPECT_TRUE(f.game.song->isPlaying());
    EXPECT_EQ(GameOverButtonCalls(), 0);
}

TEST_F(AdOverlayTest, TheTimeScaleComesBackOnlyIfNobodyChangedItUnderTheAd) {
    struct Case {
        float before;
        float setUnderTheAd;  // negative: left alone
        float after;
    };
    FlowScene& f = BuildWithOverlay();
    NetworkAdManager& manager = *f.game.ads;
    for (const Case& c :
         {Case{1.0f, -1.0f, 1.0f}, Case{1.0f, 0.5f, 0.5f}, Case{0.0f, -1.0f, 0.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.before << " " << c.setUnderTheAd);
        ASSERT_TRUE(
            RunUntil([&] { return manager.rewardedAd && manager.rewardedAd->CanShowAd(); }));
        f.engine().time().SetTimeScale(c.before);
        network().ScriptShow(ads::AdFormat::Rewarded, ads::ShowOutcome::WaitForClose());
        manager.ShowRewardedAd(1);
        ASSERT_TRUE(RunUntil([&] { return overlay->holdingGame(); }));
        if (c.setUnderTheAd >= 0.0f) {
            f.engine().time().SetTimeScale(c.setUnderTheAd);
        }
        ASSERT_TRUE(RunUntil([&] { return overlay->closeButton()->activeSelf(); }));
        TapClose();
        EXPECT_FALSE(overlay->holdingGame());
        EXPECT_EQ(f.engine().time().timeScale(), c.after);
        f.engine().time().SetTimeScale(1.0f);
    }
}

// An ad that has just come up takes no press (one meant for the game below would click
// it); the back key closes it once its close button shows, and Return or A only when that
// costs nothing (a rewarded ad closed before its end pays nothing).
TEST_F(AdOverlayTest, AFreshAdTakesNoPressAndTheBackKeyClosesIt) {
    FlowScene& f = BuildWithOverlay();
    NetworkAdManager& manager = *f.game.ads;
    f.CloseFreeBallOffer();
    ASSERT_TRUE(RunUntil([&] { return manager.rewardedAd && manager.rewardedAd->CanShowAd(); }));
    network().ScriptShow(ads::AdFormat::Rewarded, ads::ShowOutcome::WaitForClose());
    manager.ShowRewardedAd(1);
    ASSERT_TRUE(RunUntil([&] { return overlay->holdingGame(); }));
    ASSERT_TRUE(network().shownAd()->closeEnabled);
    UiClick::Tap(f.backend(), Centre(ads::AdLayout::CloseButton));
    EXPECT_TRUE(network().shownAd()) << "a press as the ad came up closed it";

    f.RunFrames(FramesPerSecond);
    ASSERT_FALSE(network().shownAd()->rewardEarned);
    f.backend().TapKey(KeyCode::Return);
    f.backend().RunFrames(2);
    f.backend().TapPadButton(PadButton::A);
    f.backend().RunFrames(2);
    EXPECT_TRUE(network().shownAd()) << "Return or A gave up the reward";
    f.backend().TapPadButton(PadButton::B);
    ASSERT_TRUE(RunUntil([&] { return !network().shownAd(); }));
    f.RunFrames(1);
    EXPECT_FALSE(overlay->holdingGame());
}

}  // namespace
}  // namespace orbitune::testing
