#include "app/PlatformServices.h"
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
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/LoopbackHttpServer.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiClick.h"
#include "scene/GameScene.h"
#include "ui/PausePanel.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

namespace orbitune::testing {
namespace {

// The game as it ships on the headless backend, driven through its real buttons and keys,
// as a player meets it. No ad fills, so nothing covers the screens.
class PlayerFacingTest : public ::testing::Test {
  protected:
    std::filesystem::path dataDir;
    Settings settings;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<PlatformServices> services;
    std::unique_ptr<GameScene> scene;
    std::unique_ptr<HeadlessBackend> backend;

    void SetUp() override {
        dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) /
                  (std::string("player-facing-") +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
        SettingKeys::LoadBundled(settings, assets);
        settings.Set("ads.fillRate", 0.0);
        // Nor does the game's own interstitial stand in for the network's.
        settings.Set(SettingKeys::HouseInterstitialRecords, nlohmann::json::array());
        Configure(settings);
        engine = std::make_unique<Engine>();
        services = std::make_unique<PlatformServices>(
            *engine, settings, PlatformServices::Options{dataDir.string(), false});
        services->reachability().SetForced(ReachabilityMode::Online);
        BeforeLaunch();
        scene = std::make_unique<GameScene>(*engine, assets);
        scene->Build();
        ASSERT_TRUE(scene->layout.ok());
        backend = std::make_unique<HeadlessBackend>(*engine);
        services->AttachTo(*backend);
    }

    // Settings and stored values a test changes before the game is built.
    virtual void Configure(Settings&) {}
    virtual void BeforeLaunch() {}

    void TearDown() override {
        engine->Shutdown();
        backend.reset();
        scene.reset();
        services.reset();
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }

    bool Shown(Screen screen) const { return scene->view->IsShown(screen); }
    // Without a count: bounded by real time, for the downloads and decodes on their
    // threads. With one: at most that many game frames.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 0) {
        if (maxFrames == 0) {
            return backend->RunUntilWithin(condition);
        }
        for (int i = 0; i < maxFrames; ++i) {
            backend->RunFrame();
            if (condition()) {
                return true;
            }
            if (i % 10 == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return false;
    }
    UiClickResult Click(std::string_view path) {
        Button* button = scene->layout.FindButton(path);
        return button ? UiClick::ClickButton(*backend, *button)
                      : UiClickResult{false, "no button " + std::string(path)};
    }
    bool ActiveInScene(const Component* component) const {
        return component && component->gameObject().activeInHierarchy();
    }

    // From launch to a run of the first song, as a player gets there.
    void StartRun() {
        ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
        backend->RunFrames(45);
        GameObject* offer = scene->layout.Find("FreeRewardPopUp/Content/Offer");
        if (offer && offer->activeInHierarchy()) {
            ASSERT_TRUE(Click("FreeRewardPopUp/Content/Offer/Card/Close_Button"));
        }
        UiClickResult play = Click("PlayScreen/Content/Play_Button");
        ASSERT_TRUE(play) << play.problem;
        ASSERT_TRUE(Shown(Screen::GamePlayScreen));
    }

    std::vector<glm::vec3> FlyingDisks() const {
        std::vector<glm::vec3> positions;
        for (Disk* disk : scene->pool) {
            if (disk->gameObject().activeInHierarchy()) {
                positions.push_back(disk->transform().localPosition());
            }
        }
        return positions;
    }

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
    ASSERT_TRUE(RunUntil([&] { return scene->song->isPlaying(); }, 400));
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
    EXPECT_EQ(engine->time().timeScale(), 1.0f);

    StartRun();
    backend->RunFrames(120);
    const int score = scene->game->score;
    engine->onApplicationFocus.Invoke(false);
    backend->RunFrames(1);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(scene->layout.Find("PausePopUp/Content")->activeInHierarchy());
    EXPECT_FALSE(scene->song->isPlaying());
    backend->RunFrames(300);
    EXPECT_EQ(scene->game->score, score) << "no score while the player is elsewhere";

    engine->onApplicationFocus.Invoke(true);
    backend->RunFrames(300);
    EXPECT_TRUE(Paused()) << "it does not resume by itself";
    EXPECT_FALSE(scene->song->isPlaying());
}

TEST_F(PlayerFacingTest, ANewRunAfterTheFinishScreensBackKeyStartsClean) {
    StartRun();
    backend->RunFrames(900);
    ASSERT_GT(scene->game->score, 0);
    scene->song->SetTime(scene->song->clip()->length() * 0.9995);
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::GameFinishScreen); }, 60));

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
    void BeforeLaunch() override { WritePref(services->prefs(), PrefKeys::Music, 1); }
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

    // The server answers: the retry loads the song and its level, up to the play screen.
    answering = true;
    ASSERT_TRUE(Click("SplashScreen/Content/LoadFailed/Retry_Button"));
    backend->RunFrames(2);
    EXPECT_FALSE(failed->activeInHierarchy());
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    ASSERT_NE(scene->song->clip(), nullptr);
    EXPECT_GT(scene->song->clip()->length(), 30.0);
    EXPECT_EQ(scene->levelGenerator->currentLevelData->Name,
              scene->catalogue->allLevelData[1].Name);
}

}  // namespace
}  // namespace orbitune::testing
