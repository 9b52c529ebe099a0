#include "data/PrefKeys.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/RewardedAd.h"
#include "platform/ui/Text.h"
#include "services/NetworkAdManager.h"
#include "ui/FlowScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

constexpr int FramesPerSecond = 60;
constexpr float HitAngle = 30.0f;        // inside every disk's score area
constexpr float ObstacleAngle = 120.0f;  // on the first obstacle: a health lost
constexpr int DisksPerSong = 12;

class SongBestTest : public FlowFixture {
  protected:
    // Two packed songs of twelve disks each, half a second apart: seven obstacles met lose a run.
    static FlowScene::Options TwoSongs() {
        FlowScene::Options options;
        for (const char* name : {"Song 0", "Song 1"}) {
            std::vector<NewDiskData> disks;
            for (int i = 0; i < DisksPerSong; ++i) {
                disks.push_back(GameplayScene::DiskRecord(2.0f + 0.5f * static_cast<float>(i)));
            }
            options.levels.push_back(FlowScene::PackedLevel(name, 9.0, 1.0f, disks));
        }
        return options;
    }
    FlowScene& BuildGame() { return ReachPlayScreen(Build(TwoSongs())); }

    static FlowScene& ReachPlayScreen(FlowScene& f) {
        EXPECT_TRUE(f.RunUntilShown(Screen::PlayScreen));
        // The free-ball offer comes half a second after the play screen, now and then.
        f.RunFrames(40);
        if (f.PopUpShown(PopUp::FreeRewardPopUp)) {
            EXPECT_TRUE(f.Click("FreeRewardPopUp/Content/Offer/Card/Close_Button"));
        }
        return f;
    }

    // Plays the current song from the play screen: the first `hits` disks are met, the
    // rest missed. Returns the screen the run ended on.
    Screen PlayRun(int hits) {
        FlowScene& f = *flow;
        EXPECT_TRUE(f.Click("PlayScreen/Content/Play_Button"));
        f.game.SetBallRingAngle(hits > 0 ? HitAngle : ObstacleAngle);
        const auto ended = [&] {
            return f.IsShown(Screen::GameFinishScreen) || f.IsShown(Screen::GameOverScreen);
        };
        for (int frame = 0; frame < 12 * FramesPerSecond && !ended(); ++frame) {
            if (f.game.game->score >= hits) {
                f.game.SetBallRingAngle(ObstacleAngle);
            }
            f.RunFrames(1);
        }
        f.RunFrames(1);
        EXPECT_EQ(f.game.game->score, hits);
        return f.IsShown(Screen::GameFinishScreen) ? Screen::GameFinishScreen
                                                   : Screen::GameOverScreen;
    }

    std::string Label(const std::string& path) const {
        const Text* text = flow->Get<Text>(path);
        return text ? text->text : "(no label at " + path + ")";
    }
    bool Shown(const std::string& path) const {
        const GameObject* object = flow->Find(path);
        return object && object->activeInHierarchy();
    }
    int StoredBest(const char* song) const {
        return flow->prefs().GetInt(PrefKeys::SongBest(song), -1);
    }
};

TEST_F(SongBestTest, EachSongKeepsItsBestAndOnlyABeatenBestIsMarked) {
    BuildGame();
    struct RunCase {
        const char* what;
        int hits;
        Screen ends;
        bool newBest;
        int bestSong0;  // stored afterwards; -1 absent
        int bestSong1;
    };
    // Finishing leads to the next song, a lost run to the same one again.
    const RunCase runs[] = {
        {"song 0, first run, finished", 8, Screen::GameFinishScreen, true, 8, -1},
        {"song 1, first run, lost", 2, Screen::GameOverScreen, true, 8, 2},
        {"song 1, equals its best, lost", 2, Screen::GameOverScreen, false, 8, 2},
        {"song 1, below its best, lost", 1, Screen::GameOverScreen, false, 8, 2},
        {"song 1, beats its best, finished", 9, Screen::GameFinishScreen, true, 8, 9},
        {"song 0, below its best, finished", 6, Screen::GameFinishScreen, false, 8, 9},
        {"song 1, equals its best, finished", 9, Screen::GameFinishScreen, false, 8, 9},
    };
    for (const RunCase& run : runs) {
        SCOPED_TRACE(run.what);
        const int song = flow->prefs().GetInt(PrefKeys::Music.name);
        const int before = song == 0 ? StoredBest("Song 0") : StoredBest("Song 1");
        flow->RunFrames(1);
        EXPECT_EQ(Label("PlayScreen/Content/SongBest"),
                  "BEST " + std::to_string(std::max(before, 0)));

        ASSERT_EQ(PlayRun(run.hits), run.ends);
        EXPECT_EQ(StoredBest("Song 0"), run.bestSong0);
        EXPECT_EQ(StoredBest("Song 1"), run.bestSong1);
        const std::string best =
            "BEST " + std::to_string(song == 0 ? run.bestSong0 : run.bestSong1);
        if (run.ends == Screen::GameFinishScreen) {
            EXPECT_EQ(Label("GameFinishScreen/Content/gameFinishScreenScore"),
                      std::to_string(run.hits));
            EXPECT_EQ(Label("GameFinishScreen/Content/SongBest"), best);
            EXPECT_EQ(Shown("GameFinishScreen/Content/NewBest"), run.newBest);
            ASSERT_TRUE(flow->Click("GameFinishScreen/Content/Next_Button"));
        } else {
            EXPECT_EQ(Label("GameOverScreen/Content/RunScore"), std::to_string(run.hits));
            EXPECT_EQ(Label("GameOverScreen/Content/SongBest"), best);
            EXPECT_EQ(Shown("GameOverScreen/Content/NewBest"), run.newBest);
            ASSERT_TRUE(flow->Click("GameOverScreen/Content/NoThanks_Button"));
        }
        ReachPlayScreen(*flow);
        EXPECT_FALSE(Shown("GameFinishScreen/Content/NewBest") ||
                     Shown("GameOverScreen/Content/NewBest"));
    }
    // The overall best is the game's own key, kept as before.
    EXPECT_EQ(ReadPref(flow->prefs(), PrefKeys::HighScore), 9);

    // A restart: a new game on the same store file.
    ASSERT_EQ(flow->prefs().GetInt(PrefKeys::Music.name), 0);
    ReachPlayScreen(Relaunch(TwoSongs()));
    flow->RunFrames(1);
    EXPECT_EQ(Label("PlayScreen/Content/SongBest"), "BEST 8");
    ASSERT_EQ(PlayRun(9), Screen::GameFinishScreen);
    EXPECT_TRUE(Shown("GameFinishScreen/Content/NewBest"));
    EXPECT_EQ(Label("GameFinishScreen/Content/SongBest"), "BEST 9");
    EXPECT_EQ(StoredBest("Song 0"), 9);
    EXPECT_EQ(StoredBest("Song 1"), 9);
}

// A continue after a loss goes on with the same run: it is measured against the best it
// started from, so a finish that adds nothing keeps the mark the loss earned.
TEST_F(SongBestTest, AContinuedRunIsOneRun) {
    FlowScene& f = BuildGame();
    ads::AdNetwork* network = &f.game.adNetwork;
    f.backend().AddTicker([network](double dt) { network->AdvanceClock(dt); });
    ASSERT_EQ(PlayRun(3), Screen::GameOverScreen);
    EXPECT_TRUE(Shown("GameOverScreen/Content/NewBest"));
    EXPECT_EQ(StoredBest("Song 0"), 3);
    // The ad network answers on its own thread.
    ASSERT_TRUE(f.RunUntilDone([&] {
        return !network->shownAd() && f.game.ads->rewardedAd && f.game.ads->rewardedAd->CanShowAd();
    }));
    network->ScriptShow(ads::AdFormat::Rewarded, ads::ShowOutcome::WatchToEnd());
    ASSERT_TRUE(f.Click("GameOverScreen/Content/Continue_Button"));
    ASSERT_TRUE(f.RunUntilDone([&] { return f.IsShown(Screen::GamePlayScreen); }));
    // The last two disks meet obstacles too.
    ASSERT_TRUE(f.RunUntilShown(Screen::GameFinishScreen, 10 * FramesPerSecond));
    f.RunFrames(1);
    EXPECT_EQ(f.game.game->score, 3);
    EXPECT_TRUE(Shown("GameFinishScreen/Content/NewBest"));
    EXPECT_EQ(Label("GameFinishScreen/Content/SongBest"), "BEST 3");
    EXPECT_EQ(StoredBest("Song 0"), 3);
}

}  // namespace
}  // namespace orbitune::testing
