#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "gameplay/Disk.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/LoopbackHttpServer.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiClick.h"
#include "scene/GameScene.h"
#include "services/AppOpenAdController.h"
#include "support/LaunchedGame.h"
#include "ui/PausePanel.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace orbitune::testing {
namespace {

// The game as it ships on the headless backend, driven through its real buttons and keys,
// as a player meets it.
class PlayerFacingTest : public LaunchedGameTest {
  protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        // No ad fills, so nothing covers the screens; nor does the game's own interstitial
        // stand in for the network's.
        overrides = {"ads.fillRate=0", "houseAds.interstitials=[]"};
        Launch();
    }

    bool ActiveInScene(const Component* component) const {
        return component && component->gameObject().activeInHierarchy();
    }

    // Copies the positions in pool order, leaving out inactive disks. Two lists are equal only if
    // the same number of disks is active at exactly the same places.
    std::vector<glm::vec3> FlyingDisks() const {
        std::vector<glm::vec3> positions;
        for (Disk* disk : scene->pool) {
            if (disk->gameObject().activeInHierarchy()) {
                positions.push_back(disk->transform().localPosition());
            }
        }
        return positions;
    }

    // False as well when the scene has no pause panel.
    bool Paused() const {
        PausePanel* pause = engine->scene().FindObjectOfType<PausePanel>(true);
        return pause && pause->isPaused;
    }
};

TEST_F(PlayerFacingTest, APausedRunKeepsItsPictureAndIgnoresDrags) {
    StartRun();
    backend->RunFrames(300);
    ASSERT_TRUE(Shown(Screen::GamePlayScreen));
    UiClickResult pause = Click("GamePlayScreen/Content/Pause_Button");
    ASSERT_TRUE(pause) << pause.problem;
    ASSERT_TRUE(Paused());
    const std::vector<glm::vec3> disks = FlyingDisks();
    ASSERT_FALSE(disks.empty());
    const float bar = scene->ui->fillerbar->fillAmount;
    ASSERT_GT(bar, 0.0f);
    const float clock = SongManager::GetAudioSourceTime();
    ASSERT_GT(clock, 4.0f);
    const float angle = scene->ball->transform().localEulerAngles().z;
    // A drag across a good part of the screen while paused (below the restart button).
    backend->PointerDown({0.3f, 0.15f});
    for (int i = 1; i <= 20; ++i) {
        backend->PointerMove({0.3f + 0.02f * static_cast<float>(i), 0.15f});
        backend->RunFrame();
    }
    backend->PointerUp();
    backend->RunFrames(60);

    EXPECT_EQ(SongManager::GetAudioSourceTime(), clock);
    EXPECT_EQ(scene->ui->fillerbar->fillAmount, bar);
    EXPECT_EQ(FlyingDisks(), disks) << "the rings stay where they were";
    EXPECT_NEAR(scene->ball->transform().localEulerAngles().z, angle, 1e-3f);

    // Resumed: after the countdown the song goes on from where it stood.
    ASSERT_TRUE(Click("PausePopUp/Content/PausedGroup/Resume_Button"));
    ASSERT_TRUE(RunFramesUntil([&] { return scene->song->isPlaying(); }, 400));
    EXPECT_NEAR(SongManager::GetAudioSourceTime(), clock, 0.05f);
    EXPECT_TRUE(scene->player->enabled()) << "steering comes back with the song";
}

TEST_F(PlayerFacingTest, LosingTheFocusPausesARunAndOnlyTheRun) {
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    engine->onApplicationFocus.Invoke(false);
    backend->RunFrames(5);
    engine->onApplicationFocus.Invoke(true);
    backend->RunFrames(5);
    EXPECT_FALSE(Paused()) << "nothing to pause on the play screen";
    // A time scale left at 0 would freeze the screens even with no pause panel showing.
    EXPECT_EQ(engine->time().timeScale(), 1.0f);

    StartRun();
    backend->RunFrames(120);
    const int score = scene->game->score;
    engine->onApplicationFocus.Invoke(false);
    // One frame is enough: the pause has to take hold at once, before more rings go by unsteered.
    backend->RunFrames(1);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(scene->layout.Find("PausePopUp/Content")->activeInHierarchy());
    EXPECT_FALSE(scene->song->isPlaying());
    backend->RunFrames(300);
    EXPECT_EQ(scene->game->score, score) << "no score while the player is elsewhere";

    // Getting the focus back must not restart the song; that is left to the resume button.
    engine->onApplicationFocus.Invoke(true);
    backend->RunFrames(300);
    EXPECT_TRUE(Paused()) << "it does not resume by itself";
    EXPECT_FALSE(scene->song->isPlaying());
}

// On a desktop, another window taking the focus is not the game going to the background:
// a run the lost focus paused is resumed and finished with no app-open ad; hiding the
// window (minimised) and showing it again is the return the ad waits for.
class AppOpenOnTheDesktopTest : public PlayerFacingTest {
  protected:
    void Configure(Settings& s) override {
        s.Set("ads.fillRate", 1.0);
        s.Set(SettingKeys::AdLoadDelay, 0.05);
    }
    AppOpenAdController* AppOpen() const {
        return engine->scene().FindObjectOfType<AppOpenAdController>();
    }
    // Every full-screen ad closes by itself headless; the run waits under it.
    void FinishTheSong() {
        scene->song->SetTime(scene->song->clip()->length() * 0.9995);
        ASSERT_TRUE(RunUntil([&] { return Shown(Screen::GameFinishScreen); }));
    }
};

TEST_F(AppOpenOnTheDesktopTest, AFocusLostIsNoReturnAMinimisedAndRestoredWindowIs) {
    LogCapture log;
    StartRun();
    // The first app-open ad loads a moment after the start.
    ASSERT_TRUE(RunUntil([&] { return AppOpen() && AppOpen()->IsAppOpenAdAvailable(); }));
    backend->RunFrames(60);

    engine->onApplicationFocus.Invoke(false);
    backend->RunFrames(30);
    ASSERT_TRUE(Paused());
    engine->onApplicationFocus.Invoke(true);
    backend->RunFrames(30);
    UiClickResult resume = Click("PausePopUp/Content/PausedGroup/Resume_Button");
    ASSERT_TRUE(resume) << resume.problem;
    ASSERT_TRUE(RunUntil([&] { return scene->song->isPlaying(); }));
    FinishTheSong();
    // The finish's interstitial comes after a moment (the network shows it on its own
    // thread) and closes at its end.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Interstitial ad opening."); }));
    ASSERT_TRUE(RunUntil([&] { return !services->adNetwork().shownAd(); }));
    EXPECT_EQ(log.Count("App-open ad opened."), 0);
    EXPECT_EQ(log.Count("App State is Background"), 0);
    EXPECT_TRUE(AppOpen()->IsAppOpenAdAvailable()) << "still there for a real return";

    // Minimised: the window loses the focus and goes to the background; restored, back.
    engine->onApplicationFocus.Invoke(false);
    engine->onApplicationPause.Invoke(true);
    backend->RunFrames(10);
    engine->onApplicationPause.Invoke(false);
    engine->onApplicationFocus.Invoke(true);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("App-open ad opened."); }));
    EXPECT_EQ(log.Count("App State is Background"), 1);
    EXPECT_EQ(log.Count("App State is Foreground"), 1);
}

TEST_F(PlayerFacingTest, ANewRunAfterTheFinishScreensBackKeyStartsClean) {
    StartRun();
    backend->RunFrames(900);
    ASSERT_GT(scene->game->score, 0);
    scene->song->SetTime(scene->song->clip()->length() * 0.9995);
    ASSERT_TRUE(RunFramesUntil([&] { return Shown(Screen::GameFinishScreen); }, 60));

    // Back key: the song shop; back key again: the play screen; play.
    backend->TapKey(KeyCode::Escape);
    backend->RunFrames(2);
    ASSERT_TRUE(Shown(Screen::SongsShopScreen));
    backend->TapKey(KeyCode::Escape);
    backend->RunFrames(2);
    ASSERT_TRUE(Shown(Screen::PlayScreen));
    UiClickResult play = Click("PlayScreen/Content/Play_Button");
    ASSERT_TRUE(play) << play.problem;
    backend->RunFrames(1);
    EXPECT_EQ(scene->game->score, 0);
    EXPECT_EQ(scene->game->GetHealth(), GameManager::MaxHealth);
    EXPECT_EQ(scene->ui->Score_Text->text, "0");
    EXPECT_FALSE(ActiveInScene(scene->ui->Perfect_Image));
    EXPECT_FALSE(ActiveInScene(scene->ui->Miss_Image));
    EXPECT_LT(scene->ui->fillerbar->fillAmount, 0.01f);

    // And the song plays its rings again.
    backend->RunFrames(900);
    EXPECT_GT(scene->lane->spawnIndex, 0);
    EXPECT_GT(scene->game->score, 0);
}

// The current song is one the game downloads, from a server that fails until the test
// lets it answer.
class FailedDownloadTest : public PlayerFacingTest {
  protected:
    test::LoopbackHttpServer server;
    // Atomic, like the counter below, because the request handler runs on the server's thread
    // while the test reads and writes them on its own.
    std::atomic<bool> answering{false};
    std::atomic<int> requests{0};

    void SetUp() override {
        server.server().Get(R"(/(songs/.+\.mp3))",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                ++requests;
                                if (!answering) {
                                    response.status = 503;
                                    return;
                                }
                                std::ifstream in(std::string(ORBITUNE_SOURCE_DIR) +
                                                     "/assets/content/" + request.matches[1].str(),
                                                 std::ios::binary);
                                std::string body((std::istreambuf_iterator<char>(in)),
                                                 std::istreambuf_iterator<char>());
                                response.set_content(body, "audio/mpeg");
                            });
        ASSERT_TRUE(server.Start());
        PlayerFacingTest::SetUp();
    }
    void Configure(Settings& s) override { s.Set(SettingKeys::ContentBaseUrl, server.Url("/")); }
    void BeforeBuild() override { WritePref(services->prefs(), PrefKeys::Music, 1); }
    void TearDown() override {
        PlayerFacingTest::TearDown();
        server.Stop();
    }
};

TEST_F(FailedDownloadTest, TheSplashSaysTheSongFailedAndTheRetryLoadsIt) {
    LogCapture log;
    ASSERT_TRUE(RunUntil([&] { return log.ContainsPrefix("Error in Song loading "); }));
    backend->RunFrames(2);
    EXPECT_TRUE(Shown(Screen::SplashScreen));
    GameObject* failed = scene->layout.Find("SplashScreen/Content/LoadFailed");
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->activeInHierarchy()) << "the failure is shown, not endless loading";
    EXPECT_FALSE(scene->layout.Find("SplashScreen/Content/LoadingText")->activeInHierarchy());
    EXPECT_EQ(
        scene->layout.Find("SplashScreen/Content/LoadFailed/Message")->GetComponent<Text>()->text,
        "The song could not be loaded");

    // Still failing: the retry fails again and says so again. The notice of the first
    // failure goes first: seen before that, it would be the old one.
    const int before = requests;
    ASSERT_TRUE(Click("SplashScreen/Content/LoadFailed/Retry_Button"));
    ASSERT_TRUE(RunUntil([&] { return !failed->activeInHierarchy(); }));
    ASSERT_TRUE(RunUntil([&] { return requests > before && failed->activeInHierarchy(); }));

    // The server answers: the retry loads the song and its level, up to the play screen
    // (a whole song downloaded and decoded, slow on a loaded machine).
    answering = true;
    ASSERT_TRUE(Click("SplashScreen/Content/LoadFailed/Retry_Button"));
    backend->RunFrames(2);
    EXPECT_FALSE(failed->activeInHierarchy());
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }, std::chrono::minutes(3)));
    ASSERT_NE(scene->song->clip(), nullptr);
    EXPECT_GT(scene->song->clip()->length(), 30.0);
    EXPECT_EQ(scene->levelGenerator->currentLevelData->Name,
              scene->catalogue->allLevelData[1].Name);
}

}  // namespace
}  // namespace orbitune::testing
