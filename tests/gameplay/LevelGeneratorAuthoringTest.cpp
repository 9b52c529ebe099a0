/*
 * Checks the edits a level author makes through the generator: text in dataString is split into
 * pieces and written to the disk records of the current level, either from record 0 on or inside a
 * window of start and end indexes. Most tests use a bare generator and compare the records after
 * each edit, including what a failed edit has already written. The last two need more around them:
 * one drives a playing song to record time stamps, the other a whole scene to follow the debug
 * trace.
 */
#include "data/DiskDebugTextController.h"
#include "data/NewLevelData.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/GameplayFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbitune;
using namespace orbitune::testing;

namespace {

// A level generator on a level of `records` blank disks, with no scene around it.
struct AuthoringFixture : ::testing::Test {
    Engine engine;
    NewLevelData level;
    LevelGenerator* generator = nullptr;

    AuthoringFixture() {
        generator = engine.scene().CreateObject("LevelGenerator")->AddComponent<LevelGenerator>();
        // The generator holds a pointer, so its edits land in this fixture's level, where the
        // tests read them back.
        generator->currentLevelData = &level;
    }

    // Replaces the whole list, so values written by an earlier case do not leak into the next.
    void Records(size_t count) { level.allDiskData.assign(count, NewDiskData{}); }

    std::vector<float> Rotations() const {
        std::vector<float> out;
        for (const NewDiskData& d : level.allDiskData) {
            out.push_back(d.rotation);
        }
        return out;
    }
};

using LevelGeneratorAuthoringTest = AuthoringFixture;

// Pieces are split at every single space and empty ones count: the trailing space in the second
// case makes a sixth record, and the double space in "a  b" a third. The text itself is not
// checked, since letters are accepted and the records stay blank.
TEST_F(LevelGeneratorAuthoringTest, LoadDataFromStringMakesOneBlankRecordPerPiece) {
    struct Case {
        std::string data;
        size_t records;
    };
    const Case cases[] = {{"1 2 3 4 5", 5}, {"1 2 3 4 5 ", 6}, {"", 1}, {"a  b", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Two records full of sevens show that the load replaces the old list: five pieces give
        // five blank records, not seven.
        level.allDiskData.assign(2, NewDiskData{7, 7, 7, 7, 7, 7.0f, 7.0f, 7.0f});
        generator->dataString = c.data;
        ASSERT_TRUE(generator->LoadDataFromString());
        EXPECT_EQ(level.allDiskData, std::vector<NewDiskData>(c.records));
    }
}

// A failed load is not rolled back. Pieces count from 0, so with three records 10, 20.5 and -30
// are stored and piece 3, the value 40, is the one reported.
TEST_F(LevelGeneratorAuthoringTest, RotationsFromAStringStopAtThePieceWithoutARecord) {
    Records(3);
    generator->dataString = "10 20.5 -30 40 50";
    LogCapture log;
    const LevelDataResult result = generator->LoadRotationDataFromString();
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, "LoadRotationDataFromString: piece 3 has no record (the level has 3)");
    EXPECT_TRUE(log.Contains(result.error));
    EXPECT_EQ(Rotations(), (std::vector<float>{10.0f, 20.5f, -30.0f}));

    // The piece x is no number, so the load fails there: 1.5 is already in record 0 and record 1
    // keeps its 0.
    generator->dataString = "1.5 x 3";
    EXPECT_FALSE(generator->LoadRotationIndexDataFromString());
    EXPECT_EQ(level.allDiskData[0].rotationIndex, 1.5f);
    EXPECT_EQ(level.allDiskData[1].rotationIndex, 0.0f);
}

// The first value goes to the start record and the end index is inclusive. Writing stops at the
// end index, the last value or the last record, whichever comes first, and all three count as
// success.
TEST_F(LevelGeneratorAuthoringTest, AMassEditWritesTheWindowItsValuesReach) {
    struct Case {
        const char* name;
        size_t records;
        int start;
        int end;
        std::string data;
        std::vector<float> rotations;
        bool ok;
    };
    // In the first case records 10, 11 and 12 take 1, 2 and 3, while 4 and 5 are dropped and
    // record 13 stays 0. In the decimal case 5 is kept in record 0, 12.5 fails at record 1 and 6
    // is not written.
    const Case cases[] = {
        {"end 12 stops after record 12",
         14,
         10,
         12,
         "1,2,3,4,5",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0},
         true},
        {"the level's end stops it", 3, 0, 5, "1,2,3,4,5", {1, 2, 3}, true},
        {"start 0 and end 0 write record 0", 3, 0, 0, "9,8,7", {9, 0, 0}, true},
        {"a decimal value fails at its record", 4, 0, 4, "5,12.5,6", {5, 0, 0, 0}, false},
        {"a start past the level writes nothing", 2, 2, 4, "1", {0, 0}, false},
        {"negative values are whole numbers too", 2, 0, 2, "-45,+30", {-45, 30}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records(c.records);
        generator->startingIndexForMassEdits = c.start;
        generator->endingIndexForMassEdits = c.end;
        generator->dataString = c.data;
        EXPECT_EQ(static_cast<bool>(generator->MassEditDiskRotation()), c.ok);
        EXPECT_EQ(Rotations(), c.rotations);
    }
}

// The rotation index and the rotation are separate fields: the values 4 and 5 reach only the index
// of records 1 and 2.
TEST_F(LevelGeneratorAuthoringTest, MassEditsOfRotationIndexesAndDiskIndexes) {
    Records(3);
    generator->startingIndexForMassEdits = 1;
    generator->endingIndexForMassEdits = 2;
    generator->dataString = "4,5";
    LogCapture log;
    EXPECT_TRUE(generator->MassEditRotationIndexes());
    EXPECT_EQ(level.allDiskData[1].rotationIndex, 4.0f);
    EXPECT_EQ(level.allDiskData[2].rotationIndex, 5.0f);
    EXPECT_EQ(Rotations(), (std::vector<float>{0, 0, 0}));

    // MassEditDiskIndex logs its message but must leave every record as it was, hence the copy to
    // compare with.
    const std::vector<NewDiskData> before = level.allDiskData;
    generator->MassEditDiskIndex();
    EXPECT_TRUE(log.Contains("Mass Editing Disk Index"));
    EXPECT_EQ(level.allDiskData, before);

    generator->MassEditDiskRotation();
    EXPECT_TRUE(log.Contains("Mass Editing Disk Rotation."));
}

// Pasting batch after batch: each IncreasePair moves the window past the last one.
TEST_F(LevelGeneratorAuthoringTest, IncreasePairMovesTheWindowOn) {
    Records(12);
    generator->dataString = "1,2,3,4";
    // The end becomes the start plus the number of values, 0 + 4 = 4. Record 4 is inside the
    // inclusive window but has no value left, so it stays free for the next batch.
    generator->SetEndIndexByData();
    EXPECT_EQ(generator->startingIndexForMassEdits, 0);
    EXPECT_EQ(generator->endingIndexForMassEdits, 4);
    ASSERT_TRUE(generator->MassEditDiskRotation());
    generator->dataString = "5,6,7,8";
    // The old end, 4, becomes the new start, so 5 lands right after the 4 in record 3.
    generator->IncreasePair();
    EXPECT_EQ(generator->startingIndexForMassEdits, 4);
    EXPECT_EQ(generator->endingIndexForMassEdits, 8);
    ASSERT_TRUE(generator->MassEditDiskRotation());
    EXPECT_EQ(Rotations(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}));
}

// A missing level must give a failed result and a logged reason that names the refused edit, not a
// crash.
TEST_F(LevelGeneratorAuthoringTest, WithoutALevelEveryEditIsRefused) {
    generator->currentLevelData = nullptr;
    generator->dataString = "1,2";
    LogCapture log;
    EXPECT_FALSE(generator->LoadDataFromString());
    EXPECT_FALSE(generator->LoadRotationDataFromString());
    EXPECT_FALSE(generator->MassEditRotationIndexes());
    EXPECT_TRUE(log.Contains("MassEditRotationIndexes: no level is loaded"));
}

TEST(LevelGeneratorTimeStamps, RecordsTheSongTimeAndCollectsTheLanesStampsInOrder) {
    // The device is declared before the engine that is handed its address, so it is destroyed
    // after it.
    HeadlessAudioDevice device;
    Engine engine;
    HeadlessBackend backend{engine};
    engine.Provide<AudioDevice>(&device);
    // Ties the audio clock to the frames; the 60 frames below then put the song at exactly 1.0 s.
    backend.AddTicker([&device](double dt) { device.Advance(dt); });
    auto* source = engine.scene().CreateObject("Song")->AddComponent<AudioSource>();
    // Five seconds of mono silence, long enough that the song is still playing when the stamp is
    // taken.
    source->SetClip(
        std::make_shared<AudioClip>("silence", 44100, 1, std::vector<int16_t>(44100 * 5, 0)));
    auto* generator = engine.scene().CreateObject("Gen")->AddComponent<LevelGenerator>();
    generator->audioSource = source;
    source->Play();
    backend.RunFrames(60);
    generator->AddCurrentTimeStamp();
    ASSERT_EQ(generator->allTimeStamps.size(), 1u);
    EXPECT_DOUBLE_EQ(generator->allTimeStamps[0], 1.0);

    auto* first = engine.scene().CreateObject("Lane1")->AddComponent<Lane>();
    auto* second = engine.scene().CreateObject("Lane2")->AddComponent<Lane>();
    first->timeStamps = {3.0, 1.0};
    second->timeStamps = {2.0, 0.5};
    generator->allLanes = {first, second};
    // The stamps of both lanes are merged and sorted, although each lane's own list is out of
    // order. The 1.0 recorded above adds no fifth entry.
    generator->GenerateTimeStampFromLanes();
    EXPECT_EQ(generator->allTimeStamps, (std::vector<double>{0.5, 1.0, 2.0, 3.0}));
}

// Every release feeds the designer's trace with the disk's number; the counter starts
// over with each run.
using DebugTraceTest = GameplayFixture;

// With a flight time of 0.5 s the disks leave at about 0.1, 0.4 and 0.7 s, all within the 60
// frames run here.
TEST_F(DebugTraceTest, EveryReleaseAppendsItsDiskToTheDebugTrace) {
    GameplayScene& s = Rebuild(0.5f,
                               {GameplayScene::DiskRecord(0.6f), GameplayScene::DiskRecord(0.9f),
                                GameplayScene::DiskRecord(1.2f)},
                               4);
    DiskDebugTextController* trace = s.debugTrace;
    ASSERT_EQ(DiskDebugTextController::Instance, trace);
    ASSERT_TRUE(s.LoadLevel(10.0));
    s.StartRun();
    s.RunFrames(60);
    EXPECT_EQ(trace->finalString, "0,1,2,");
    s.levelGenerator->GenerateDisk(*s.lane);  // past the last record: the lane's number
    EXPECT_EQ(trace->finalString, "0,1,2," + std::to_string(s.lane->index) + ",");

    // This counter is separate from the numbers in the trace: it still starts at 0 after three
    // releases, and each call returns the value before raising it.
    EXPECT_EQ(trace->GetAndIncreaseCurrentIndex(), 0);
    EXPECT_EQ(trace->GetAndIncreaseCurrentIndex(), 1);
    // The two calls left the counter at 2, so the 0 read next shows that starting a run resets it.
    s.ui->OnPlay_Button();
    EXPECT_EQ(trace->GetAndIncreaseCurrentIndex(), 0);
}

}  // namespace
