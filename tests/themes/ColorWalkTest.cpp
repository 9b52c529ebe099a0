#include "support/DiskFixture.h"

#include "content/SongParticleLoader.h"
#include "content/SongsDataUpdater.h"
#include "data/DiskDebugTextController.h"
#include "data/NewLevelData.h"
#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/ParticleManager.h"
#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

using namespace orbitune;
using orbitune::testing::DiskFixture;

namespace {

// A level with two colour changers (records 1 and 4) prepared by the real lane and then
// released in play by the real level generator, over the list of 4 sets.
class ColorWalkTest : public DiskFixture {
  protected:
    Lane* lane = nullptr;
    static constexpr int kRecords = 6;

    void SetUp() override {
        DiskFixture::SetUp();
        auto* songs = engine.scene().CreateObject("Songs")->AddComponent<SongsDataUpdater>();
        NewLevelData level;
        level.Name = "Two changers";
        level.NoteTime = 2.0f;
        for (int i = 0; i < kRecords; ++i) {
            NewDiskData record;
            record.areaAngle = i == 1 || i == 4 ? 360 : 60;
            record.supplyNumber = 2;
            record.supplySpace = 30;
            record.timeStamp = 1.0f + i;
            level.allDiskData.push_back(record);
        }
        songs->allLevelData.push_back(level);

        // The rest of a run's managers, which the preparation and the releases reach.
        engine.scene().CreateObject("SongManager")->AddComponent<SongManager>();
        engine.scene().CreateObject("ParticleManager")->AddComponent<ParticleManager>();
        engine.scene().CreateObject("SongParticleLoader")->AddComponent<SongParticleLoader>();
        engine.scene().CreateObject("DiskDebugText")->AddComponent<DiskDebugTextController>();
        engine.scene().CreateObject("AudioManager")->AddComponent<AudioManager>();
        engine.scene().CreateObject("GameManager")->AddComponent<GameManager>();
        // Released disks fly to the ball and are judged there.
        engine.scene().CreateObject("Player")->AddComponent<Player>();
        auto* generator =
            engine.scene().CreateObject("LevelGenerator")->AddComponent<LevelGenerator>();
        generator->currentLevelData = &songs->allLevelData[0];
        lane = engine.scene().CreateObject("Lane")->AddComponent<Lane>();
        for (int i = 0; i < kRecords + 2; ++i) {
            lane->notes.push_back(MakeDisk("Disk " + std::to_string(i)));
        }
    }

    Color BallOn(int disk) { return RingOf(lane->notes[disk])->GetColor("_Color1"); }
    Color FirstObstacleOn(int disk) { return RingOf(lane->notes[disk])->GetColor("_Color2"); }
};

TEST_F(ColorWalkTest, ChangersPaintEachStretchInTheNextSetAndPreparationGivesThemBack) {
    // The platform set-up of the run took set 1.
    prefs.SetInt("ColorSetIndex", 0);
    selector->SetRandomSet();
    LogCapture log;
    lane->SetCurrentLevelTimeStamps();
    engine.RunFrames(kRecords + 1);
    ASSERT_FALSE(lane->isPreparing());

    // Set i paints ball colour i and first obstacle colour i + 1.
    const int setOfDisk[kRecords] = {1, 2, 2, 2, 3, 3};
    for (int i = 0; i < kRecords; ++i) {
        EXPECT_EQ(BallOn(i), Ball(setOfDisk[i])) << "disk " << i;
        EXPECT_EQ(FirstObstacleOn(i), Obstacle(setOfDisk[i] + 1)) << "disk " << i;
    }
    EXPECT_EQ(NoteOf(lane->notes[1])->nextPlayerColor(), 2);
    EXPECT_EQ(NoteOf(lane->notes[4])->nextPlayerColor(), 3);
    EXPECT_EQ(StoredIndex(), 1);
    EXPECT_EQ(selector->currentColorSet, selector->allColorSetData->At(1));
    EXPECT_TRUE(log.Contains("Current Color Value is 1"));

    // Play: each release of a changer stores the next position and makes its set current;
    // every disk activated from then on is drawn in it.
    const int storedAfterRelease[kRecords] = {1, 2, 2, 2, 3, 3};
    for (int i = 0; i < kRecords; ++i) {
        LevelGenerator::Instance->GenerateDisk(*lane);
        EXPECT_TRUE(lane->notes[i]->gameObject().activeSelf());
        EXPECT_EQ(StoredIndex(), storedAfterRelease[i]) << "release " << i;
        EXPECT_EQ(BallOn(i), Ball(setOfDisk[i])) << "release " << i;
        engine.RunFrame(1.0 / 60);
    }
    EXPECT_EQ(selector->currentColorSetIndex, 3);

    // The next run's platform set-up advances once more, wrapping past the end.
    selector->SetRandomSet();
    EXPECT_EQ(StoredIndex(), 0);
}

}  // namespace
