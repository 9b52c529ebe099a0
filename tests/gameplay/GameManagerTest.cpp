#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/Note.h"
#include "gameplay/Pipe.h"
#include "gameplay/Player.h"
#include "gameplay/Run.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/Text.h"
#include "platform/ads/BannerView.h"
#include "services/AnalyticsController.h"
#include "services/NetworkAdManager.h"
#include "support/GameplayFixture.h"
#include "themes/PipeMaterialChanger.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace orbitune;
using namespace orbitune::testing;

namespace {

constexpr float ObstacleAngle = 100.0f;  // inside the first obstacle range 90..195

// A level of obstacle disks one second apart, the first arriving at 1 s.
std::vector<NewDiskData> ObstacleDisks(int count) {
    std::vector<NewDiskData> disks;
    for (int i = 0; i < count; ++i) {
        // Stamps run 1, 2, 3 and so on, so the seventh hit falls at 7 s.
        disks.push_back(GameplayScene::DiskRecord(1.0f + static_cast<float>(i)));
    }
    return disks;
}

class GameManagerTest : public GameplayFixture {
  protected:
    LogCapture gameLog;

    // Plays a level of obstacles with the ball in their way until the run is lost.
    void LoseRun(int disks = 8) {
        Rebuild(0.5f, ObstacleDisks(disks), 10);
        ASSERT_TRUE(scene->LoadLevel(30.0));
        scene->SetBallRingAngle(ObstacleAngle);
        scene->StartRun();
        ASSERT_TRUE(scene->backend.RunUntil([&] { return scene->game->isgameover(); }, 600));
    }

    // The flags the rules read: no run in progress, counting down, recovering.
    std::tuple<bool, bool, bool> Flags() const {
        const GameManager& game = *scene->game;
        return {game.isgameover(), game.iscountdownOn(), game.isRecoveringFromGameOver()};
    }

    bool TickSlotPlaying() const {
        return scene->sounds->SlotSource(AudioManager::CountdownTickSlot)->isPlaying();
    }
};

TEST_F(GameManagerTest, TheSeventhObstacleEndsTheRun) {
    Rebuild(0.5f, ObstacleDisks(8), 10);
    ASSERT_TRUE(scene->LoadLevel(30.0));
    scene->SetBallRingAngle(ObstacleAngle);
    scene->StartRun();
    scene->ads->ShowBannerAd();
    LogCapture log;
    GameManager& game = *scene->game;

    std::vector<std::string> labels;
    while (!game.isgameover() && scene->frame() < 1000) {
        scene->RunFrame();
        if (labels.empty() || labels.back() != scene->ui->healthText->text) {
            labels.push_back(scene->ui->healthText->text);
        }
    }
    EXPECT_EQ(labels,
              (std::vector<std::string>{"7/7", "6/7", "5/7", "4/7", "3/7", "2/7", "1/7", "0/7"}));
    EXPECT_EQ(game.health, 0);
    EXPECT_TRUE(game.iscountdownOn());
    EXPECT_EQ(scene->clock(), 0.0f);
    EXPECT_NEAR(scene->songManager->AudioSourceTime, 7.0 + 1.0 / 60.0, 1e-4);
    EXPECT_FALSE(scene->player->enabled());
    EXPECT_FALSE(game.Player_trail->gameObject().activeSelf());
    EXPECT_FALSE(scene->ui->LevelBar->gameObject().activeSelf());
    EXPECT_EQ(scene->view->currentScreen(), Screen::GameOverScreen);
    EXPECT_EQ(scene->SongEvents().back(), "Failed");
    EXPECT_FALSE(scene->ads->bannerView->isShown());
    EXPECT_EQ(log.Count("Interstitial ad is not ready yet."), 1);
    EXPECT_EQ(scene->device.vibrations().back(), 75);
    EXPECT_EQ(std::count(scene->device.vibrations().begin(), scene->device.vibrations().end(), 50),
              7);
    EXPECT_TRUE(scene->sounds->SlotSource(AudioManager::GameOverSlot)->isPlaying());
    auto pipe = dynamic_cast<Pipe*>(scene->pipeChanger->pipe)->PipeMaterial;
    EXPECT_EQ(pipe->GetVector("_ScrollSpeed"), glm::vec4(0.0f));

    // The eighth disk never leaves: the song is stopped.
    scene->RunFrames(120);
    EXPECT_EQ(scene->lane->spawnIndex, 7);
}

// Started at 4 the label shows 5 once, then 4, 3, 2 and 1 for twenty steps each: 81
// steps of 0.05 s before the run is given up. The tick sounds at 0, 1.25, 2.5, 3.75 s.
TEST_F(GameManagerTest, TheCountdownTakesEightyOneStepsAndTicksFourTimes) {
    LoseRun();
    UIManager& ui = *scene->ui;
    std::vector<float> fills{ui.GameOver_Circle->fillAmount};
    std::map<std::string, int> stepsPerLabel{{ui.GameOver_CountDown_Text->text, 1}};
    EXPECT_EQ(ui.GameOver_CountDown_Text->text, "5");
    EXPECT_EQ(ui.GameOver_Circle->fillAmount, 1.0f);
    int ticks = 1;
    bool wasTicking = TickSlotPlaying();
    ASSERT_TRUE(wasTicking);

    while (scene->game->iscountdownOn() && scene->frame() < 2000) {
        scene->RunFrame();
        if (ui.GameOver_Circle->fillAmount != fills.back()) {
            fills.push_back(ui.GameOver_Circle->fillAmount);
            ++stepsPerLabel[ui.GameOver_CountDown_Text->text];
        }
        const bool ticking = TickSlotPlaying();
        ticks += ticking && !wasTicking ? 1 : 0;
        wasTicking = ticking;
    }
    EXPECT_EQ(fills.size(), 81u);
    EXPECT_EQ(stepsPerLabel,
              (std::map<std::string, int>{{"5", 1}, {"4", 20}, {"3", 20}, {"2", 20}, {"1", 20}}));
    EXPECT_EQ(gameLog.Count("gameOver Button."), 1);
    scene->RunFrames(120);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(gameLog.Count("gameOver Button."), 1);
}

// A continue while the countdown shows 2 stops it and its ticks at their next steps;
// the song resumes at its saved position on a later frame and the level goes on with
// the next record that was not yet released.
TEST_F(GameManagerTest, AContinueResumesTheSameRun) {
    LoseRun();
    GameManager& game = *scene->game;
    UIManager& ui = *scene->ui;
    const double saved = scene->songManager->AudioSourceTime;
    const int released = scene->lane->spawnIndex;
    ASSERT_TRUE(
        scene->backend.RunUntil([&] { return ui.GameOver_CountDown_Text->text == "2"; }, 600));

    scene->ads->ShowRewardedAd(0);
    scene->ads->OnReward(0);
    EXPECT_FALSE(game.iscountdownOn());
    EXPECT_FALSE(game.isgameover());
    EXPECT_TRUE(game.isRecoveringFromGameOver());
    EXPECT_EQ(game.health, GameManager::MaxHealth);
    EXPECT_EQ(scene->ActiveDisks(), 0);
    EXPECT_TRUE(scene->player->enabled());
    EXPECT_TRUE(game.Player_trail->gameObject().activeSelf());
    EXPECT_TRUE(ui.LevelBar->gameObject().activeSelf());
    EXPECT_EQ(scene->clock(), 0.0f);  // the resume is deferred
    EXPECT_EQ(scene->view->currentScreen(), Screen::GameOverScreen);

    scene->RunFrame();
    EXPECT_EQ(scene->view->currentScreen(), Screen::GamePlayScreen);
    scene->backend.RunUntil([&] { return !game.isRecoveringFromGameOver(); }, 10);
    ASSERT_FALSE(game.isRecoveringFromGameOver());
    EXPECT_NEAR(scene->clock(), saved, 0.05);

    const std::string label = ui.GameOver_CountDown_Text->text;
    const float fill = ui.GameOver_Circle->fillAmount;
    int newTicks = 0;
    bool wasTicking = TickSlotPlaying();
    for (int i = 0; i < 240; ++i) {
        scene->RunFrame();
        newTicks += TickSlotPlaying() && !wasTicking ? 1 : 0;
        wasTicking = TickSlotPlaying();
    }
    EXPECT_EQ(ui.GameOver_CountDown_Text->text, label);
    EXPECT_EQ(ui.GameOver_Circle->fillAmount, fill);
    EXPECT_EQ(newTicks, 0);
    EXPECT_EQ(gameLog.Count("gameOver Button."), 0);

    // Disks in flight at the game over are not flown again: the next record follows.
    EXPECT_GT(scene->lane->spawnIndex, released);
    EXPECT_EQ(scene->levelGenerator->currentIndex(), scene->lane->spawnIndex);
    EXPECT_LT(game.health, GameManager::MaxHealth);
}

TEST_F(GameManagerTest, AnObstacleAfterTheGameOverStartsNoSecondOne) {
    LoseRun();
    // The health was 0 and drops to -1, as it has no floor. The failed event is therefore bound to
    // the first game over and not to every value at or below zero.
    scene->game->ReduceHealth();
    EXPECT_EQ(scene->game->health, -1);
    std::vector<std::string> events = scene->SongEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Failed"), 1);
}

TEST_F(GameManagerTest, DiamondsHaveNoLowerBoundAndNotifyTheLabels) {
    scene->RunFrame();
    scene->prefs.SetInt("Diamond", 100);
    std::vector<std::string> shown;
    // Listeners receive the new total as text, not the change: 100 - 150 arrives as "-50".
    scene->ui->UpdatePlayerStatsUI.AddListener([&](std::string total) { shown.push_back(total); });
    scene->game->IncreaseDiamond(-150);
    EXPECT_EQ(scene->prefs.GetInt("Diamond"), -50);
    EXPECT_EQ(shown, (std::vector<std::string>{"-50"}));

    // The sum would be 2147483700, which is 53 above the largest 32-bit value, so it is held at
    // that maximum instead of wrapping to a negative balance.
    scene->prefs.SetInt("Diamond", 2147483600);
    scene->game->IncreaseDiamond(100);
    EXPECT_EQ(scene->prefs.GetInt("Diamond"), 2147483647);
}

TEST_F(GameManagerTest, TheHighScoreFollowsTheScore) {
    // Set before the first frame, so the manager starts with 10 as the score to beat.
    scene->prefs.SetInt("HighScore", 10);
    scene->RunFrame();
    scene->game->score = 9;
    scene->RunFrame();
    EXPECT_FALSE(scene->game->newhigh);
    // A tie already raises newhigh, while the stored value first changes at 11.
    scene->game->score = 10;
    scene->RunFrame();
    EXPECT_TRUE(scene->game->newhigh);
    EXPECT_EQ(scene->prefs.GetInt("HighScore"), 10);
    scene->game->score = 11;
    scene->RunFrame();
    EXPECT_EQ(scene->prefs.GetInt("HighScore"), 11);
    EXPECT_EQ(scene->ui->Score_Text->text, "11");
}

// Every child of the ball but the last is a skin; the last is left as it was.
TEST_F(GameManagerTest, ChangeBallShowsTheStoredSkinAndLeavesTheLastChild) {
    scene->RunFrame();
    Transform& ball = scene->ball->transform();
    const int skins = static_cast<int>(scene->skins.size());
    ASSERT_GE(skins, 2);
    ASSERT_EQ(ball.childCount(), skins + 1);
    scene->prefs.SetInt("CurrentBall", 1);
    scene->game->ChangeBall();
    for (int k = 0; k < skins; ++k) {
        EXPECT_EQ(ball.GetChild(k)->gameObject().activeSelf(), k == 1) << k;
    }
    ball.GetChild(skins)->gameObject().SetActive(false);
    scene->prefs.SetInt("CurrentBall", skins);
    scene->game->ChangeBall();
    for (int k = 0; k < skins; ++k) {
        EXPECT_FALSE(ball.GetChild(k)->gameObject().activeSelf()) << k;
    }
    EXPECT_FALSE(ball.GetChild(skins)->gameObject().activeSelf());
}

// The phase through a lost run, its continue and a give-up, each shown by the flags as the
// run state's table has them.
TEST_F(GameManagerTest, ThePhaseFollowsALostRunItsContinueAndAGiveUp) {
    Rebuild(0.5f, ObstacleDisks(16), 10);
    ASSERT_TRUE(scene->LoadLevel(30.0));
    GameManager& game = *scene->game;
    EXPECT_EQ(game.phase(), RunPhase::Idle);
    EXPECT_EQ(Flags(), std::make_tuple(true, false, false));

    scene->SetBallRingAngle(ObstacleAngle);
    scene->StartRun();
    EXPECT_EQ(game.phase(), RunPhase::Running);
    EXPECT_EQ(Flags(), std::make_tuple(false, false, false));

    ASSERT_TRUE(scene->backend.RunUntil([&] { return game.isgameover(); }, 600));
    EXPECT_EQ(game.phase(), RunPhase::CountingDown);
    EXPECT_EQ(Flags(), std::make_tuple(true, true, false));

    scene->ads->ShowRewardedAd(0);
    scene->ads->OnReward(0);
    EXPECT_EQ(game.phase(), RunPhase::Recovering);
    EXPECT_EQ(Flags(), std::make_tuple(false, false, true));
    ASSERT_TRUE(scene->backend.RunUntil([&] { return !game.isRecoveringFromGameOver(); }, 10));
    EXPECT_EQ(game.phase(), RunPhase::Running);

    // Lost again, and given up: no run in progress.
    ASSERT_TRUE(scene->backend.RunUntil([&] { return game.isgameover(); }, 900));
    EXPECT_EQ(game.phase(), RunPhase::CountingDown);
    scene->ui->OnGameOverButton();
    EXPECT_EQ(game.phase(), RunPhase::Idle);
    EXPECT_EQ(Flags(), std::make_tuple(true, false, false));
}

// The verbs that end a step of a lost run act only on that step: a song resumed late
// (after a give-up) starts no run, and the countdown's end does not stop a continue.
TEST_F(GameManagerTest, AResumeOrACountdownEndOutOfItsPhaseChangesNothing) {
    LoseRun();
    const orbitune::Run run(scene->engine);
    scene->ui->OnGameOverButton();
    ASSERT_EQ(scene->game->phase(), RunPhase::Idle);
    run.Resume();
    EXPECT_EQ(scene->game->phase(), RunPhase::Idle);
    EXPECT_TRUE(scene->game->isgameover());

    run.Revive();
    run.EndCountdown();
    EXPECT_EQ(scene->game->phase(), RunPhase::Recovering);
    run.Resume();
    EXPECT_EQ(scene->game->phase(), RunPhase::Running);
    run.EndCountdown();
    EXPECT_EQ(scene->game->phase(), RunPhase::Running);
}

TEST_F(GameManagerTest, TheResetStartsIdleAndTheDeviceIsSetUp) {
    scene->RunFrame();
    GameManager& game = *scene->game;
    EXPECT_TRUE(game.isgameover());
    EXPECT_EQ(game.speed, 40.0f);
    EXPECT_EQ(scene->ui->LevelBar->fillAmount, 0.0f);
    EXPECT_EQ(scene->device.targetFrameRates(), (std::vector<int>{60}));
    EXPECT_EQ(scene->device.brightness(), 0.75f);
    EXPECT_EQ(scene->device.sleepTimeout(), SleepTimeout::NeverSleep);
}

}  // namespace
