#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "gameplay/Disk.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/Note.h"
#include "gameplay/SongManager.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "support/GameplayFixture.h"
#include "themes/ColorSelector.h"
#include "themes/ColorSetData.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orbitune;
using namespace orbitune::testing;

namespace {

using LevelGeneratorTest = GameplayFixture;

constexpr int ColorChanger = 360;

// The preparation sets one record up per frame, gives back the colour sets its colour
// changers took, and ends on the play screen.
TEST_F(LevelGeneratorTest, PreparesOneRecordPerFrameAndRestoresTheColourSet) {
    GameplayScene& s = Rebuild(
        1.25f,
        {GameplayScene::DiskRecord(2.0f), GameplayScene::DiskRecord(2.5f, ColorChanger, 0, 0),
         GameplayScene::DiskRecord(3.0f), GameplayScene::DiskRecord(3.5f, ColorChanger, 0, 0)});
    LogCapture log;
    s.RunFrame();
    const int colorSetBefore = s.prefs.GetInt("ColorSetIndex");
    s.song->SetClip(GameplayScene::SilentClip(10.0));
    s.levelGenerator->LoadLevelDataByName("Song");
    ASSERT_TRUE(s.lane->isPreparing());
    EXPECT_EQ(s.lane->timeStamps.size(), 1u);  // the first record at once, then one a frame
    for (size_t expected = 2; expected <= 4; ++expected) {
        s.RunFrame();
        EXPECT_EQ(s.lane->timeStamps.size(), expected);
        EXPECT_FALSE(s.view->hasScreen() && s.view->currentScreen() == Screen::PlayScreen);
    }
    s.RunFrame();
    EXPECT_FALSE(s.lane->isPreparing());
    EXPECT_EQ(s.lane->timeStamps, (std::vector<double>{2.0, 2.5, 3.0, 3.5}));
    EXPECT_EQ(s.view->currentScreen(), Screen::PlayScreen);
    const int finishes = ReadPref(s.prefs, PrefKeys::FinishCount);
    EXPECT_EQ(s.songManager->noteTime, 1.25f);

    // Each colour changer took the next set; the run starts with the set from before.
    const ColorSetData& sets = *s.selector->allColorSetData;
    const auto ballColourOfSet = [&](int index) {
        return sets.At(index % static_cast<int>(sets.allColorSetData.size()))->playerColor;
    };
    const int before = ballColourOfSet(colorSetBefore);
    const int first = ballColourOfSet(colorSetBefore + 1);
    const int second = ballColourOfSet(colorSetBefore + 2);
    ASSERT_TRUE(before != first && first != second && before != second)
        << "the sets must tell the changers apart";
    EXPECT_EQ(s.NoteOf(1)->nextPlayerColor(), first);
    EXPECT_EQ(s.NoteOf(3)->nextPlayerColor(), second);
    EXPECT_EQ(s.prefs.GetInt("ColorSetIndex"), colorSetBefore);
    EXPECT_EQ(s.selector->currentColorSet->playerColor, before);
    EXPECT_TRUE(log.Contains("Current Color Value is " + std::to_string(colorSetBefore)));
    EXPECT_EQ(s.ActiveDisks(), 0);

    // The free-ball offer check follows the play screen by half a second and counts itself.
    s.RunFrames(31);
    EXPECT_EQ(ReadPref(s.prefs, PrefKeys::FinishCount), finishes + 1);
}

// The preparation gives record i to pool disk i: a level longer than the pool grows it with
// copies of its last disk, still one record per frame, and then plays whole.
TEST_F(LevelGeneratorTest, ALevelLongerThanThePoolGrowsItAndPlaysWhole) {
    GameplayScene& s = Rebuild(0.5f,
                               {GameplayScene::DiskRecord(1.0f), GameplayScene::DiskRecord(1.5f),
                                GameplayScene::DiskRecord(2.0f), GameplayScene::DiskRecord(2.5f),
                                GameplayScene::DiskRecord(3.0f)},
                               2);
    ASSERT_TRUE(s.LoadLevel(10.0)) << "five records, five frames and a little";
    ASSERT_EQ(s.lane->notes.size(), 5u);
    EXPECT_EQ(s.lane->timeStamps, (std::vector<double>{1.0, 1.5, 2.0, 2.5, 3.0}));
    for (size_t i = 2; i < 5; ++i) {
        Disk* grown = s.lane->notes[i];
        EXPECT_EQ(grown->index, static_cast<int>(i));
        EXPECT_EQ(grown->gameObject().transform().parent(), &s.flying->transform());
        EXPECT_FALSE(grown->gameObject().activeSelf());
        EXPECT_NE(grown->gameObject().GetComponent<Note>(), nullptr);
        EXPECT_NE(grown->gameObject().GetComponent<Renderer>(), nullptr);
    }

    // Every disk of the level flies and is judged, the grown ones included.
    s.StartRun();
    std::vector<bool> flew(5, false);
    for (int frame = 0; frame < 60 * 5; ++frame) {
        s.RunFrame();
        for (size_t i = 0; i < 5; ++i) {
            flew[i] = flew[i] || s.lane->notes[i]->gameObject().activeSelf();
        }
    }
    EXPECT_EQ(flew, std::vector<bool>(5, true));
    EXPECT_EQ(s.lane->spawnIndex, 5);

    // Prepared again (the game-over exit), the pool is not grown a second time.
    s.lane->SetCurrentLevelTimeStamps();
    s.RunFrames(8);
    EXPECT_EQ(s.lane->notes.size(), 5u);
    EXPECT_EQ(s.lane->timeStamps.size(), 5u);
}

TEST_F(LevelGeneratorTest, ALevelAsLongAsThePoolIsPrepared) {
    GameplayScene& s =
        Rebuild(0.5f, {GameplayScene::DiskRecord(1.0f), GameplayScene::DiskRecord(1.5f)}, 2);
    EXPECT_TRUE(s.LoadLevel(10.0));
    EXPECT_EQ(s.lane->timeStamps.size(), 2u);
}

TEST_F(LevelGeneratorTest, AnUnknownNameStartsNoPreparation) {
    scene->RunFrame();
    LogCapture log;
    scene->levelGenerator->LoadLevelDataByName("song");  // names are case-sensitive
    EXPECT_TRUE(log.Contains("No level named \"song\" in the song catalogue"));
    EXPECT_EQ(scene->levelGenerator->currentLevelData, nullptr);
    EXPECT_FALSE(scene->lane->isPreparing());
}

// Past the last record a release still sends a disk, with the segments it last had and
// the lane's number; the pool is handed out in turn and wraps.
TEST_F(LevelGeneratorTest, ReleasesPastTheLastRecordAndWrapsThePool) {
    GameplayScene& s = Rebuild(0.5f, {GameplayScene::DiskRecord(0.6f, 90, 1, 30)}, 2);
    ASSERT_TRUE(s.LoadLevel(10.0));
    s.lane->index = 7;
    s.StartRun();
    s.RunFrames(10);
    ASSERT_EQ(s.lane->spawnIndex, 1);
    EXPECT_EQ(s.pool[0]->angleArea, 90);
    EXPECT_EQ(s.songManager->laneIndex, 1);

    s.levelGenerator->GenerateDisk(*s.lane);
    EXPECT_TRUE(s.pool[1]->gameObject().activeSelf());
    EXPECT_EQ(s.pool[1]->index, 7);
    EXPECT_EQ(s.pool[1]->angleArea, 0);  // the build of the preparation: it had no record
    EXPECT_TRUE(s.NoteOf(1)->isMoving());
    EXPECT_EQ(s.songManager->laneIndex, 0);
    EXPECT_EQ(s.lane->spawnIndex, 2);
    EXPECT_EQ(s.levelGenerator->currentIndex(), 2);
}

}  // namespace
