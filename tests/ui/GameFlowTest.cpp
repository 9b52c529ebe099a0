/*
 * Runs the game through whole sequences, from the loaded play screen through runs, finishes and
 * pop-ups, and checks stored values, labels and shown screens. Tests start from BuildLoaded,
 * except the offline one, which has to see the game before loading can end. Waits are counted in
 * frames, and some tests jump to a state with SwitchPanel or by setting a field instead of playing
 * up to it.
 */
#include "data/PrefKeys.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/DiamondTexts.h"
#include "ui/FinishPanel.h"
#include "ui/FlowScene.h"
#include "ui/RewardPanel.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

// Turns seconds into frame counts for RunFrames; it does not set the frame rate, so it has to
// match the one the backend runs at.
constexpr int FramesPerSecond = 60;

class GameFlowTest : public FlowFixture {
  protected:
    // `songs` packed songs of `seconds` each, with a few disks, loaded to the play screen.
    FlowScene& BuildLoaded(int songs = 1, double seconds = 10.0) {
        FlowScene::Options options;
        for (int i = 0; i < songs; ++i) {
            options.levels.push_back(FlowScene::PackedLevel(
                "Song " + std::to_string(i), seconds, 1.0f,
                {GameplayScene::DiskRecord(2.0f), GameplayScene::DiskRecord(3.0f)}));
        }
        FlowScene& f = Build(std::move(options));
        EXPECT_TRUE(f.RunUntilShown(Screen::PlayScreen));
        return f;
    }
    bool OfferShown() { return flow->PopUpShown(PopUp::FreeRewardPopUp); }
    int Stored(const IntKey& key) { return ReadPref(flow->prefs(), key); }
    int GameOverButtonPresses() const { return flowLog.Count("gameOver Button."); }

    // Built before the test body and destroyed after TearDown has ended the scene, so it covers
    // the scene's whole life.
    LogCapture flowLog;
};

TEST_F(GameFlowTest, TheFreeBallOfferComesOnTheFirstPlayScreenThenEveryFourth) {
    FlowScene& f = BuildLoaded();
    // The level set-up started the first check; it waits half a second of real time.
    EXPECT_FALSE(OfferShown());
    f.RunFrames(FramesPerSecond / 2 + 1);
    std::vector<bool> shown{OfferShown()};
    EXPECT_EQ(Stored(PrefKeys::FinishCount), 2);
    for (int check = 2; check <= 12; ++check) {
        // Hides the offer of the check before; left open, it would be read as shown again.
        f.game.view->TurnOffAllToggles();
        f.game.ui->CheckAndShowRewardOffer();
        f.RunFrames(FramesPerSecond / 2 + 1);
        shown.push_back(OfferShown());
    }
    // Stored counts 0 (fresh), 2, 3, 4, 5, ... : shown at 0, 4, 8 and 12.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true, false, false, false, true, false,
                                        false, false, true}));
    // The first check moves the count from 0 to 2; from then on check n reads n and leaves n + 1,
    // so check 12 leaves 13.
    EXPECT_EQ(Stored(PrefKeys::FinishCount), 13);
}

TEST_F(GameFlowTest, TheOfferDoesNotCoverARunStartedDuringItsWait) {
    FlowScene& f = BuildLoaded();
    ASSERT_TRUE(f.Click("PlayScreen/Content/Play_Button"));
    f.RunFrames(FramesPerSecond);
    EXPECT_FALSE(OfferShown());
    EXPECT_EQ(Stored(PrefKeys::FinishCount), 2);
    // The click goes through the pointer, so its success also shows that no pop-up covers the
    // button.
    EXPECT_TRUE(f.Click("GamePlayScreen/Content/Pause_Button"));
}

TEST_F(GameFlowTest, FinishingSongsWalksTheCatalogueAndAsksForAReviewEveryFifth) {
    FlowScene& f = BuildLoaded(3);
    std::vector<int> music;
    std::vector<int> reviewAskedAt;
    int reviewRequests = 0;
    f.game.ui->ReviewPromptRequested.AddListener([&] { ++reviewRequests; });
    for (int finish = 1; finish <= 10; ++finish) {
        f.game.view->SwitchPanel(Screen::GameFinishScreen);
        ASSERT_TRUE(f.Click("GameFinishScreen/Content/Next_Button")) << "finish " << finish;
        music.push_back(Stored(PrefKeys::Music));
        // A request in this round leaves the counter one above the list: at finish 5 it is 1
        // against 0, so 5 is noted; at finish 6 it is 1 against 1 and nothing is added.
        if (reviewRequests > static_cast<int>(reviewAskedAt.size())) {
            reviewAskedAt.push_back(finish);
        }
        // Next starts a load, which has to end before the level is read and the following round
        // switches panels.
        ASSERT_TRUE(f.RunUntilShown(Screen::PlayScreen)) << "finish " << finish;
        EXPECT_EQ(f.game.levelGenerator->currentLevelData->Name,
                  "Song " + std::to_string(music.back()));
    }
    EXPECT_EQ(music, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(reviewAskedAt, (std::vector<int>{5, 10}));
    // The count goes on after a request instead of starting over, so ten finishes leave 10 and the
    // requests fall on multiples of 5.
    EXPECT_EQ(Stored(PrefKeys::ReviewTime), 10);
}

TEST_F(GameFlowTest, ALostRunCountsDownAndRebuildsTheSameSong) {
    // Two songs, so that moving on would store 1; with a single song the next index would wrap to
    // 0 and look the same as a rebuild.
    FlowScene& f = BuildLoaded(2);
    ASSERT_TRUE(f.Click("PlayScreen/Content/Play_Button"));
    EXPECT_TRUE(f.IsShown(Screen::GamePlayScreen));
    EXPECT_TRUE(f.game.ui->healthText->gameObject().activeSelf());
    EXPECT_EQ(f.game.ui->healthText->text, "7/7");
    f.RunFrames(30);
    // MaxHealth hits take 7 to 0. The label has changed by the end of the calls, while the
    // game-over screen is checked only after one more frame.
    for (int hit = 0; hit < GameManager::MaxHealth; ++hit) {
        f.game.game->ReduceHealth();
    }
    EXPECT_EQ(f.game.ui->healthText->text, "0/7");
    f.RunFrames(1);
    EXPECT_TRUE(f.IsShown(Screen::GameOverScreen));
    EXPECT_EQ(f.game.ui->GameOver_CountDown_Text->text, "5");
    // About four seconds later the countdown gives up: splash, then the same song again.
    EXPECT_TRUE(f.RunUntilShown(Screen::SplashScreen, 5 * FramesPerSecond));
    EXPECT_TRUE(f.RunUntilShown(Screen::PlayScreen));
    EXPECT_EQ(Stored(PrefKeys::Music), 0);
    EXPECT_EQ(f.game.levelGenerator->currentLevelData->Name, "Song 0");
    EXPECT_FALSE(f.game.ui->healthText->gameObject().activeSelf());
    EXPECT_EQ(f.game.ui->fillerbar->fillAmount, 0.0f);
}

TEST_F(GameFlowTest, RestartShowsTheCountdownsFirstStepAndEndsOnTheSplash) {
    FlowScene& f = BuildLoaded();
    ASSERT_TRUE(f.Click("PlayScreen/Content/Play_Button"));
    f.RunFrames(60);
    AudioSource* tick = f.game.sounds->SlotSource(AudioManager::CountdownTickSlot);
    UiClickResult pressed = f.Click("GamePlayScreen/Content/Pause_Button");
    ASSERT_TRUE(pressed) << pressed.problem;
    ASSERT_TRUE(f.Click("PausePopUp/Content/PausedGroup/Restart_Button"));
    // Restart runs the countdown's first step (label, full circle and tick) although the splash is
    // already shown.
    EXPECT_EQ(f.game.ui->GameOver_CountDown_Text->text, "5");
    EXPECT_FLOAT_EQ(f.game.ui->GameOver_Circle->fillAmount, 1.0f);
    EXPECT_TRUE(tick->isPlaying());
    EXPECT_TRUE(f.IsShown(Screen::SplashScreen));
    EXPECT_EQ(f.engine().time().timeScale(), 1.0f);
    // The countdown stopped at its next step: no give-up follows.
    const int gameOvers = GameOverButtonPresses();
    EXPECT_TRUE(f.RunUntilShown(Screen::PlayScreen));
    // Five seconds is longer than the roughly four the countdown takes to give up, so one still
    // running would have added a press by the end.
    f.RunFrames(5 * FramesPerSecond);
    EXPECT_EQ(GameOverButtonPresses(), gameOvers);
    EXPECT_TRUE(f.IsShown(Screen::PlayScreen));
}

TEST_F(GameFlowTest, AFinishedSongPaysAndTheNextButtonLoadsTheNextSong) {
    FlowScene& f = BuildLoaded(2, 3.0);
    const int diamonds = Stored(PrefKeys::Diamond);
    ASSERT_TRUE(f.Click("PlayScreen/Content/Play_Button"));
    f.game.game->ReduceHealth();
    // The song lasts 3 s, so the limit of 240 frames leaves about a second to spare.
    ASSERT_TRUE(f.RunUntilShown(Screen::GameFinishScreen, 4 * FramesPerSecond));
    // First launch stored "Reward" 1: the first finish pays 100.
    EXPECT_EQ(f.game.ui->gameFinishScreenDiamonds->text, "+100");
    EXPECT_EQ(Stored(PrefKeys::Diamond), diamonds + 100);
    // The play screen is hidden at this point, yet its label follows, having been shown once
    // before the run.
    EXPECT_EQ(f.Get<Text>("PlayScreen/Content/TopBar/Diamonds/Count")->text,
              std::to_string(diamonds + 100));
    ASSERT_TRUE(f.Click("GameFinishScreen/Content/Next_Button"));
    EXPECT_TRUE(f.IsShown(Screen::SplashScreen));
    EXPECT_TRUE(f.RunUntilShown(Screen::PlayScreen));
    EXPECT_EQ(Stored(PrefKeys::Music), 1);
    EXPECT_EQ(f.game.levelGenerator->currentLevelData->Name, "Song 1");
    f.RunFrames(1);
    EXPECT_EQ(f.Get<Text>("PlayScreen/Content/SongTitle")->text, "Song 1");
}

TEST_F(GameFlowTest, FinishStarsFollowTheHealthLeft) {
    FlowScene& f = BuildLoaded();
    auto* finish = f.Get<FinishPanel>("GameFinishScreen/Content");
    ASSERT_NE(finish, nullptr);
    const std::string filled = finish->starFilledImage;
    // A clean run (7) and one hit (6) keep all three stars.
    const int expected[] = {1, 1, 2, 2, 3, 3, 3};
    // The expected stars are indexed by health - 1: health 3 reads entry 2, which is two stars,
    // and 5 is the lowest health that earns three.
    for (int health = 1; health <= GameManager::MaxHealth; ++health) {
        // Health is set before the switch to the finish screen, whose stars depend on it. Going
        // through the game play screen first makes each round a new showing.
        f.game.game->health = health;
        f.game.view->SwitchPanel(Screen::GamePlayScreen);
        f.game.view->SwitchPanel(Screen::GameFinishScreen);
        auto filledStars = [&] {
            int n = 0;
            for (const Image* star : finish->starImage) {
                n += star->sprite == filled ? 1 : 0;
            }
            return n;
        };
        // Also proves that the last round's stars were emptied: after health 3 filled two, health
        // 4 has to start again from one.
        EXPECT_EQ(filledStars(), 1) << "health " << health << ": the first star fills at once";
        f.RunFrames(FramesPerSecond);
        EXPECT_EQ(filledStars(), expected[health - 1]) << "health " << health;
    }
    f.game.game->health = 3;
    f.game.view->SwitchPanel(Screen::GamePlayScreen);
    f.game.view->SwitchPanel(Screen::GameFinishScreen);
    // The second star is due at a quarter second, which is frame 15: still empty after 14 frames,
    // filled after one more.
    f.RunFrames(FramesPerSecond / 4 - 1);
    EXPECT_NE(finish->starImage[1]->sprite, filled);
    f.RunFrames(1);
    EXPECT_EQ(finish->starImage[1]->sprite, filled);
}

TEST_F(GameFlowTest, TheFreeBallOfferSkipsOwnedBallsAndAsksForOneVideoPerPress) {
    FlowScene& f = BuildLoaded();
    f.RunFrames(FramesPerSecond);
    auto* offer = f.Get<RewardPanel>("FreeRewardPopUp");
    ASSERT_NE(offer, nullptr);
    for (const RewardObject& ball : offer->rewardObjects) {
        f.prefs().SetInt(ball.rewardKey, 1);
    }
    f.prefs().SetInt(offer->rewardObjects[2].rewardKey, 0);
    // With one ball left, a few tries find it most of the time; every owned pick is skipped.
    offer->ShowPanel();
    // The tries are limited, so finding no ball ("-1") is an accepted result; if one is found, it
    // has to be the entry at index 2, the only one not owned.
    if (offer->currentSelectedObject != "-1") {
        EXPECT_EQ(offer->currentSelectedObject, offer->rewardObjects[2].rewardKey);
        EXPECT_EQ(f.Get<Image>("FreeRewardPopUp/Content/Offer/Card/Ball")->sprite,
                  offer->rewardObjects[2].rewardImage);
    }
    f.prefs().SetInt(offer->rewardObjects[2].rewardKey, 1);
    offer->ShowPanel();
    EXPECT_EQ(offer->currentSelectedObject, "-1");
    // With nothing to offer, the pop-up itself still counts as shown; it is the offer inside it
    // that is switched off.
    EXPECT_TRUE(f.PopUpShown(PopUp::FreeRewardPopUp));
    EXPECT_FALSE(f.Find("FreeRewardPopUp/Content/Offer")->activeSelf());

    for (const RewardObject& ball : offer->rewardObjects) {
        f.prefs().SetInt(ball.rewardKey, 0);
    }
    // Two showings before a single press: if each of them added another listener to the collect
    // button, that press would log its line twice.
    offer->ShowPanel();
    offer->ShowPanel();
    ASSERT_NE(offer->currentSelectedObject, "-1");
    // The card scales in.
    f.RunFrames(30);
    LogCapture log;
    ASSERT_TRUE(f.Click("FreeRewardPopUp/Content/Offer/Card/Collect_Button"));
    EXPECT_EQ(f.game.ads->Reward_NO, RewardPanel::CollectRewardIndex);
    EXPECT_EQ(log.Count("Rewarded ad is not ready yet."), 1);
    ASSERT_TRUE(f.Click("FreeRewardPopUp/Content/Offer/Card/Close_Button"));
    EXPECT_FALSE(f.Find("FreeRewardPopUp/Content/Offer")->activeSelf());
    EXPECT_TRUE(f.IsShown(Screen::PlayScreen));
    ASSERT_TRUE(f.Click("PlayScreen/Content/Play_Button"));
}

TEST_F(GameFlowTest, DiamondLabelsFollowTheBalanceOnceShown) {
    FlowScene& f = BuildLoaded();
    Text* play = f.Get<Text>("PlayScreen/Content/TopBar/Diamonds/Count");
    Text* shop = f.Get<Text>("SongsShopScreen/Content/Header/Diamonds/Count");
    EXPECT_EQ(play->text, "0");
    // The shop's label has never been shown: it does not follow yet.
    f.game.game->IncreaseDiamond(250);
    EXPECT_EQ(play->text, "250");
    EXPECT_EQ(shop->text, "0");
    f.game.view->SwitchPanel(Screen::SongsShopScreen);
    EXPECT_EQ(shop->text, "250");
    f.game.view->SwitchPanel(Screen::PlayScreen);
    // Hidden now, but shown once: it follows.
    f.game.game->IncreaseDiamond(-300);
    // 250 - 300 is -50: the balance is not held at zero, and the labels show the minus sign.
    EXPECT_EQ(shop->text, "-50");
    EXPECT_EQ(play->text, "-50");
}

TEST_F(GameFlowTest, OfflineTheConnectionNoticeHoldsTheGameAndATouchOnlyHidesItBriefly) {
    FlowScene::Options options;
    options.online = false;
    options.levels.push_back(FlowScene::PackedLevel("Song", 5.0, 1.0f, {}));
    FlowScene& f = Build(std::move(options));
    f.RunFrames(10);
    EXPECT_TRUE(f.PopUpShown(PopUp::CheckConnectionPopUp));
    EXPECT_TRUE(f.IsShown(Screen::SplashScreen));
    EXPECT_FALSE(f.Find("SplashScreen/Content/Intro_Image")->activeSelf());
    UiClick::Tap(f.backend(), {0.5f, 0.5f});
    // The touch hid the notice; the loader showed it again on the next frame.
    EXPECT_TRUE(f.PopUpShown(PopUp::CheckConnectionPopUp));
    // Holding the pointer down exposes the hidden state, which a full tap has already passed by
    // the time it returns; the frame after the release brings the notice back.
    f.backend().PointerDown({0.5f, 0.5f});
    f.RunFrames(1);
    EXPECT_FALSE(f.PopUpShown(PopUp::CheckConnectionPopUp));
    f.backend().PointerUp();
    f.RunFrames(1);
    EXPECT_TRUE(f.PopUpShown(PopUp::CheckConnectionPopUp));
    // The clip comes with the game, yet even this load waits for the connection.
    EXPECT_EQ(f.game.song->clip(), nullptr);

    f.reachability.SetForced(ReachabilityMode::Online);
    f.RunFrames(1);
    EXPECT_FALSE(f.PopUpShown(PopUp::CheckConnectionPopUp));
    EXPECT_TRUE(f.Find("SplashScreen/Content/Intro_Image")->activeSelf());
    EXPECT_TRUE(f.RunUntilShown(Screen::PlayScreen));
    EXPECT_NE(f.game.song->clip(), nullptr);
}

}  // namespace
}  // namespace orbitune::testing
