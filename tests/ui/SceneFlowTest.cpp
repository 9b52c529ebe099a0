#include "content/Loader.h"
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/SongManager.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiClick.h"
#include "services/InterstitialAd.h"
#include "support/LaunchedGame.h"
#include "ui/UIManager.h"
#include "ui/UiLayoutBuilder.h"

#include <gtest/gtest.h>

namespace orbitune::testing {
namespace {

// The game as it ships, on the headless backend: the bundled assets and content, the
// platform services, the assembled scene, the loader and the interface from its layout.
class SceneFlowTest : public LaunchedGameTest {
  protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        // Ads load on the network's own clock in real time: on a loaded machine one would
        // come up over the buttons at a different moment each run. Here none loads.
        manualAdClock = true;
        reachability = ReachabilityMode::Offline;
        Launch();
    }

    // A house interstitial may come up where the network has none: skip it and close it
    // through its own buttons.
    void DismissHouseAd() {
        // A network ad closes by itself at its end, headless.
        ASSERT_TRUE(RunUntil([&] { return !services->adNetwork().shownAd(); }));
        InterstitialAd* house = scene->houseAds.interstitial;
        if (!house->isShown()) {
            return;
        }
        if (house->shownPhase() == 0) {
            ASSERT_TRUE(
                RunFramesUntil([&] { return house->skipButton->activeInHierarchy(); }, 600));
            ASSERT_TRUE(UiClick::ClickButton(*backend, *house->skipButton->GetComponent<Button>()));
        }
        ASSERT_TRUE(UiClick::ClickButton(*backend, *house->closeButton->GetComponent<Button>()));
        EXPECT_FALSE(house->isShown());
    }
    UiClickResult Click(std::string_view path) {
        if (!scene->layout.FindButton(path)) {
            return LaunchedGame::Click(path);
        }
        // An interstitial's load runs in real time: on a busy machine it may come up over
        // the screen at any frame, the press included. A player waits for it to close and
        // presses again; so does the test.
        UiClickResult result;
        for (int attempt = 0; attempt < 3 && !result; ++attempt) {
            DismissHouseAd();
            result = LaunchedGame::Click(path);
            if (!services->adNetwork().shownAd()) {
                break;
            }
        }
        return result;
    }
};

TEST_F(SceneFlowTest, LaunchOfflineGoOnlinePlayLoseFinishAndMoveOn) {
    // Offline: the notice holds the game on the splash screen.
    backend->RunFrames(10);
    EXPECT_TRUE(Shown(Screen::SplashScreen));
    EXPECT_TRUE(Find("CheckConnectionPopUp/Content")->activeSelf());
    EXPECT_EQ(scene->song->clip(), nullptr);

    // Online: the first song (packed with the game) and its level, then the play screen
    // with the free ball offer of a fresh install over it.
    services->reachability().SetForced(ReachabilityMode::Online);
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    ASSERT_NE(scene->song->clip(), nullptr);
    EXPECT_GT(scene->song->clip()->length(), 60.0);
    EXPECT_EQ(scene->catalogue->allLevelData[0].audioClip, nullptr)
        << "decoded for the song player when needed, not kept by the catalogue";
    backend->RunFrames(40);
    ASSERT_TRUE(Find("FreeRewardPopUp/Content/Offer")->activeSelf());
    EXPECT_FALSE(Click("PlayScreen/Content/Play_Button")) << "the offer covers the screen";
    ASSERT_TRUE(Click("FreeRewardPopUp/Content/Offer/Card/Close_Button"));

    // A run, lost.
    UiClickResult play = Click("PlayScreen/Content/Play_Button");
    ASSERT_TRUE(play) << play.problem;
    EXPECT_TRUE(Shown(Screen::GamePlayScreen));
    backend->RunFrames(180);
    EXPECT_GT(SongManager::GetAudioSourceTime(), 2.5f);
    while (scene->game->GetHealth() > 0) {
        scene->game->ReduceHealth();
    }
    backend->RunFrames(1);
    ASSERT_TRUE(Shown(Screen::GameOverScreen));
    ASSERT_TRUE(Click("GameOverScreen/Content/NoThanks_Button"));
    EXPECT_TRUE(Shown(Screen::SplashScreen));
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    EXPECT_EQ(ReadPref(services->prefs(), PrefKeys::Music), 0);

    // A run to the song's end (the clock moved close to it), then the next song, which is
    // downloaded from the content folder.
    ASSERT_TRUE(Click("PlayScreen/Content/Play_Button"));
    backend->RunFrames(30);
    scene->song->SetTime(scene->song->clip()->length() * 0.9995);
    ASSERT_TRUE(RunFramesUntil([&] { return Shown(Screen::GameFinishScreen); }, 30));
    EXPECT_EQ(scene->ui->gameFinishScreenDiamonds->text, "+100");
    EXPECT_EQ(Find("PlayScreen/Content/TopBar/Diamonds/Count")->GetComponent<Text>()->text, "100");
    ASSERT_TRUE(Click("GameFinishScreen/Content/Next_Button"));
    EXPECT_TRUE(Shown(Screen::SplashScreen));
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    EXPECT_EQ(ReadPref(services->prefs(), PrefKeys::Music), 1);
    EXPECT_EQ(scene->levelGenerator->currentLevelData->Name,
              scene->catalogue->allLevelData[1].Name);
    ASSERT_NE(scene->song->clip(), nullptr);
    EXPECT_GT(scene->song->clip()->length(), 30.0);
    // The song's end asked for an interstitial 2 s of real time later; it closes itself.
    if (services->adNetwork().shownAd()) {
        RunUntil([&] { return !services->adNetwork().shownAd(); });
    }
    backend->RunFrame();
    UiClickResult secondPlay = Click("PlayScreen/Content/Play_Button");
    ASSERT_TRUE(secondPlay) << secondPlay.problem;
    EXPECT_TRUE(Shown(Screen::GamePlayScreen));
}

}  // namespace
}  // namespace orbitune::testing
