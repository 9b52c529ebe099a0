#include "gameplay/GameManager.h"
#include "gameplay/Pipe.h"
#include "gameplay/Run.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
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
#include <string>
#include <vector>

using namespace orbitune;
using namespace orbitune::testing;

namespace {

// Songs of 1 s at 1000 Hz played in frames of 1 ms: one sample a frame, so the played
// fraction after n frames is exactly n / 1000.
class SongManagerTest : public GameplayFixture {
  protected:
    GameplayScene& RebuildMillisecondScene() {
        GameplaySceneOptions options;
        options.frameSeconds = 0.001;
        options.levels.push_back(
            GameplayScene::Level("Song", 0.5f, {GameplayScene::DiskRecord(5.0f)}));
        return Rebuild(std::move(options));
    }
    bool Shown(const Image* image) const { return image->gameObject().activeSelf(); }
    std::vector<std::string> Events() { return scene->SongEvents(); }
    int Count(const std::string& event) {
        std::vector<std::string> events = Events();
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
};

TEST_F(SongManagerTest, TheClockIsThePlaybackPositionAndZeroWhenStopped) {
    EXPECT_EQ(SongManager::GetAudioSourceTime(), 0.0f);  // no clip
    ASSERT_TRUE(scene->LoadLevel(10.0));
    EXPECT_EQ(scene->clock(), 0.0f);  // stopped
    scene->StartRun();
    scene->RunFrames(90);
    EXPECT_EQ(scene->clock(), 1.5f);

    scene->songManager->PauseSong();
    EXPECT_EQ(scene->songManager->AudioSourceTime, 1.5);
    EXPECT_EQ(scene->clock(), 0.0f);
    scene->RunFrames(30);
    EXPECT_EQ(scene->clock(), 0.0f);

    orbitune::Run(scene->engine).Revive();
    scene->songManager->ResumeSong();
    EXPECT_FALSE(scene->game->isRecoveringFromGameOver());
    EXPECT_EQ(scene->clock(), 1.5f);
    scene->RunFrames(30);
    EXPECT_EQ(scene->clock(), 2.0f);

    scene->songManager->StartSong();
    EXPECT_EQ(scene->clock(), 0.0f);
    scene->RunFrame();
    EXPECT_FLOAT_EQ(scene->clock(), 1.0f / 60.0f);
}

// A played fraction of exactly 0.999 ends the song, and the same frame still fills the
// stars whose thresholds it passes.
TEST_F(SongManagerTest, TheSongEndsAtExactlyPointNineNineNine) {
    GameplayScene& s = RebuildMillisecondScene();
    ASSERT_TRUE(s.LoadLevel(1.0, 1000));
    s.prefs.SetInt("Reward", 1);
    s.game->score = 0;
    s.StartRun();
    s.ads->ShowBannerAd();
    LogCapture log;
    s.song->SetTime(0.998);
    s.RunFrame();
    const int64_t endFrame = s.frame();
    ASSERT_EQ(s.clock(), 0.999f);
    EXPECT_EQ(s.game->phase(), RunPhase::Finished);
    EXPECT_TRUE(s.game->isgameover());
    EXPECT_EQ(Events(), (std::vector<std::string>{"SongStart", "SongComplete", "SongCompletion 1",
                                                  "SongCompletion 0.2", "SongCompletion 0.5",
                                                  "SongCompletion 0.75"}));
    EXPECT_TRUE(Shown(s.ui->star3_filled));
    EXPECT_FALSE(Shown(s.ui->star3));
    EXPECT_FLOAT_EQ(s.ui->fillerbar->fillAmount, 0.999f);

    // The end's effects, in the scene.
    EXPECT_FALSE(s.ads->bannerView->isShown());
    EXPECT_FALSE(log.Contains("Interstitial ad is not ready yet."));
    EXPECT_EQ(dynamic_cast<Pipe*>(s.pipeChanger->pipe)->PipeMaterial->GetVector("_ScrollSpeed"),
              glm::vec4(0.0f));
    EXPECT_EQ(s.view->currentScreen(), Screen::GameFinishScreen);
    EXPECT_FALSE(Shown(s.ui->LevelBar));
    EXPECT_FALSE(s.game->Player_trail->gameObject().activeSelf());
    EXPECT_EQ(s.ui->gameFinishScreenDiamonds->text, "+100");
    EXPECT_EQ(s.ui->gameFinishScreenScore->text, "0");

    // No second end until the next run starts.
    s.RunFrames(20);
    EXPECT_EQ(Count("SongComplete"), 1);
    EXPECT_EQ(s.prefs.GetInt("Diamond"), 100);

    // The interstitial is asked for 2 s after the end (none is loaded here).
    ASSERT_TRUE(s.backend.RunUntil(
        [&] { return log.Contains("Interstitial ad is not ready yet."); }, 2100));
    EXPECT_EQ(s.frame() - endFrame, 2000);
    EXPECT_TRUE(s.ui->finishParticles->activeSelf()) << "the celebration runs from 0.5 s";
}

TEST_F(SongManagerTest, JustBelowPointNineNineNineTheSongGoesOn) {
    GameplayScene& s = RebuildMillisecondScene();
    ASSERT_TRUE(s.LoadLevel(1.0, 1000));
    s.StartRun();
    s.song->SetTime(0.997);
    s.RunFrame();
    ASSERT_EQ(s.clock(), 0.998f);
    EXPECT_FALSE(s.game->isgameover());
    EXPECT_EQ(Count("SongComplete"), 0);
}

// At 60 frames a second a 10 s clip has no frame in its last thousandth: the frame after
// 599/60 finds the clip played out and stopped. That still ends the song.
TEST_F(SongManagerTest, AClipThatPlaysOutBetweenFramesStillEndsTheSong) {
    ASSERT_TRUE(scene->LoadLevel(10.0));
    // Stopped by someone else mid-song (a reload of the song), it has not played out.
    scene->StartRun();
    scene->RunFrames(180);
    scene->song->SetClip(scene->song->clip());
    scene->RunFrames(60);
    EXPECT_FALSE(scene->game->isgameover());

    scene->StartRun();
    scene->RunFrames(599);
    EXPECT_FALSE(scene->game->isgameover());
    scene->RunFrame();
    EXPECT_EQ(scene->clock(), 0.0f);
    EXPECT_TRUE(scene->game->isgameover());
    EXPECT_EQ(Count("SongComplete"), 1);
    EXPECT_EQ(scene->view->currentScreen(), Screen::GameFinishScreen);
    EXPECT_FLOAT_EQ(scene->ui->fillerbar->fillAmount, 1.0f);
}

// The stars fill as the played fraction passes 0.2, 0.5 and 0.75, each with its
// completion event; a stopped song (the pause panel) reads 0 and empties them again.
TEST_F(SongManagerTest, TheStarsFillWithTheSongAndEmptyWhileItIsStopped) {
    GameplayScene& s = RebuildMillisecondScene();
    ASSERT_TRUE(s.LoadLevel(1.0, 1000));
    s.StartRun();
    s.RunFrames(200);  // exactly 0.2: not past the first star
    EXPECT_EQ(Events(), (std::vector<std::string>{"SongStart"}));
    s.RunFrame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"SongStart", "SongCompletion 0.2"}));
    EXPECT_TRUE(Shown(s.ui->star1_filled));
    EXPECT_FALSE(Shown(s.ui->star1));
    s.RunFrames(400);  // 0.601
    EXPECT_EQ(Events().back(), "SongCompletion 0.5");

    s.songManager->PauseSong();
    s.RunFrame();
    EXPECT_EQ(Events().back(), "SongCompletion 0");
    for (const Image* empty : {s.ui->star1, s.ui->star2, s.ui->star3}) {
        EXPECT_TRUE(Shown(empty));
    }
    for (const Image* filled : {s.ui->star1_filled, s.ui->star2_filled, s.ui->star3_filled}) {
        EXPECT_FALSE(Shown(filled));
    }
    s.RunFrames(10);
    EXPECT_EQ(Count("SongCompletion 0"), 1);
    EXPECT_FALSE(s.game->isgameover());  // stopped by the game, not played out

    s.songManager->ResumeSong();
    s.RunFrame();  // 0.602: both stars again, in one frame
    EXPECT_EQ(Events(), (std::vector<std::string>{"SongStart", "SongCompletion 0.2",
                                                  "SongCompletion 0.5", "SongCompletion 0",
                                                  "SongCompletion 0.2", "SongCompletion 0.5"}));
    s.RunFrames(150);
    EXPECT_EQ(Events().back(), "SongCompletion 0.75");
}

// Each finished song pays the stored "Reward" times 100 and raises it by one: the first
// launch stores 1, so songs pay 100, 200, 300. Without the key the finish shows "+0".
TEST_F(SongManagerTest, EachFinishedSongPaysTheNextReward) {
    GameplayScene& s = RebuildMillisecondScene();
    ASSERT_TRUE(s.LoadLevel(1.0, 1000));
    s.prefs.DeleteKey("Reward");
    const auto playToTheEnd = [&] {
        s.StartRun();
        return s.backend.RunUntil([&] { return s.game->isgameover(); }, 1200);
    };

    ASSERT_TRUE(playToTheEnd());
    EXPECT_EQ(s.ui->gameFinishScreenDiamonds->text, "+0");
    EXPECT_EQ(s.prefs.GetInt("Diamond"), 0);
    EXPECT_EQ(s.prefs.GetInt("Reward"), 1);

    std::vector<std::string> totals;
    s.ui->UpdatePlayerStatsUI.AddListener([&](std::string total) { totals.push_back(total); });
    for (const char* paid : {"+100", "+200", "+300"}) {
        ASSERT_TRUE(playToTheEnd());
        EXPECT_EQ(s.ui->gameFinishScreenDiamonds->text, paid);
    }
    EXPECT_EQ(s.prefs.GetInt("Diamond"), 600);
    EXPECT_EQ(s.prefs.GetInt("Reward"), 4);
    EXPECT_EQ(totals, (std::vector<std::string>{"100", "300", "600"}));
    EXPECT_EQ(Count("SongComplete"), 4);
    EXPECT_EQ(Count("SongCompletion 1"), 4);
}

// A level of nothing but colour changers asks nothing of the player: its end pays nothing
// and the next reward stays where it was.
TEST_F(SongManagerTest, TheEndOfALevelWithoutAPlayableDiskPaysNothing) {
    GameplaySceneOptions options;
    options.frameSeconds = 0.001;
    options.levels.push_back(
        GameplayScene::Level("Song", 0.5f, {GameplayScene::DiskRecord(0.6f, 360)}));
    GameplayScene& s = Rebuild(std::move(options));
    ASSERT_TRUE(s.LoadLevel(1.0, 1000));
    s.prefs.SetInt("Reward", 2);
    s.StartRun();
    ASSERT_TRUE(s.backend.RunUntil([&] { return s.game->isgameover(); }, 1200));
    EXPECT_EQ(s.ui->gameFinishScreenDiamonds->text, "+0");
    EXPECT_EQ(s.prefs.GetInt("Diamond"), 0);
    EXPECT_EQ(s.prefs.GetInt("Reward"), 2);
    EXPECT_EQ(Count("SongComplete"), 1);
}

}  // namespace
