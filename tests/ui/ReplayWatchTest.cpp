#include "data/PrefKeys.h"
#include "data/Replay.h"
#include "gameplay/GameManager.h"
#include "gameplay/RunRecorder.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"
#include "support/LaunchedGame.h"
#include "ui/ReplayWatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace orbitune::testing {
namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Watch buttons hand a kept replay to a replay process of the game's own (here
// headless, where it plays it and checks it against its claim): the run just ended from
// the finish and game-over screens, the current song's best from the play screen, whose
// button shows only once one is kept. The watching game's store is left as it was.
class ReplayWatchTest : public LaunchedGameTest {
  protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        // No ad fills, so nothing covers the screens.
        overrides = {"ads.fillRate=0", "houseAds.interstitials=[]"};
        Launch();
        // The game's own program, headless: it plays the replay and checks it.
        scene->watch->program = ORBITUNE_EXE;
        scene->watch->sharedArguments = {"--headless", "--assets-dir",
                                         std::string(ORBITUNE_SOURCE_DIR) + "/assets"};
        ReachPlayScreen();
    }

    // Watches from `button` and waits for the replay's process to end: its status.
    int WatchFrom(const std::string& button) {
        LogCapture log;
        const UiClickResult click = Click(button);
        EXPECT_TRUE(click) << button << ": " << click.problem;
        EXPECT_TRUE(scene->watch->watching());
        EXPECT_TRUE(RunUntil([&] { return log.ContainsPrefix("The replay's window closed"); },
                             std::chrono::seconds(120)));
        return scene->watch->watching() ? -2 : scene->watch->lastStatus().value_or(-1);
    }
};

TEST_F(ReplayWatchTest, TheRunJustEndedAndTheSongsBestPlayAgainApart) {
    GameObject* bestButton = Find("PlayScreen/Content/Watch_Button");
    ASSERT_NE(bestButton, nullptr);
    backend->RunFrames(2);
    EXPECT_FALSE(bestButton->activeSelf()) << "no best run is kept yet";

    StartRun();
    backend->RunFrames(600);
    scene->song->SetTime(scene->song->clip()->length() * 0.9995);
    ASSERT_TRUE(RunFramesUntil([&] { return Shown(Screen::GameFinishScreen); }, 120));
    const int diamonds = Diamonds();
    const std::string stored = scene->recorder->lastReplay()->Encode();

    EXPECT_EQ(WatchFrom("GameFinishScreen/Content/Watch_Button"), 0)
        << "the replay played to what it claims";
    EXPECT_EQ(ReadBytes(dataDir / "watch.otr"), stored);
    EXPECT_EQ(Diamonds(), diamonds);

    ASSERT_TRUE(Click("GameFinishScreen/Content/Next_Button"));
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    // The next song has no best run yet; the one played has.
    backend->RunFrames(2);
    EXPECT_FALSE(bestButton->activeSelf());
    EXPECT_TRUE(scene->watch->WatchBest(scene->recorder->lastReplay()->levelName));
    EXPECT_TRUE(RunUntil([&] { return !scene->watch->watching(); }, std::chrono::seconds(120)));
    EXPECT_EQ(scene->watch->lastStatus(), 0);
}

TEST_F(ReplayWatchTest, ALostRunPlaysAgainFromTheGameOverScreen) {
    StartRun();
    backend->RunFrames(300);
    while (scene->game->GetHealth() > 0) {
        scene->game->ReduceHealth();
    }
    ASSERT_TRUE(RunFramesUntil([&] { return Shown(Screen::GameOverScreen); }, 120));
    const std::string stored = scene->recorder->lastReplay()->Encode();
    // The health taken here is no input of the run: played again, the run goes on (the
    // replay's process says so with status 1). What matters is the run it was handed.
    EXPECT_EQ(WatchFrom("GameOverScreen/Content/Watch_Button"), 1);
    EXPECT_EQ(ReadBytes(dataDir / "watch.otr"), stored);
}

}  // namespace
}  // namespace orbitune::testing
