/*
 * Builds ring disks and checks the slot layout, the colours and the angles that each build hands
 * to the ring's material values and to the note. Data takes the same path in the tests:
 * SetDiskData stores the numbers and applies level overrides, then CreateDisk lays the slots and
 * writes the results, so a change shows on the ring after a build. The colour set chosen in SetUp
 * is shared state that the colour tests move on.
 */
#include "support/DiskFixture.h"

#include "content/SongsDataUpdater.h"
#include "data/NewLevelData.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace orbitune;
using orbitune::testing::DiskFixture;

namespace {

class DiskTest : public DiskFixture {
  protected:
    void SetUp() override {
        DiskFixture::SetUp();
        selector->SetRandomSet();  // set 0: ball 0, obstacles 1 and 2
    }

    float Get(Disk* disk, const char* property) { return RingOf(disk)->GetFloat(property); }
};

// One ring and its expected layout. In runs, S is the scored area, E a gap and O an obstacle, each
// followed by its length in slots of 5 degrees, so a full ring adds up to 72. The obstacle bounds
// are in degrees.
struct RingCase {
    int angleArea;
    int supplySpace;
    int supplyNumber;
    const char* runs;
    int obstacleStart, obstacleEnd, obstacleTwoStart, obstacleTwoEnd;
};

TEST_F(DiskTest, RingLayouts) {
    // First row: 360 - 60 leaves 300 degrees, three gaps take 90, and each obstacle gets 105, or
    // 21 slots. In the third row 12 degrees round up to 3 slots, so the obstacle starts at 15 + 30
    // = 45, while the note still gets the exact 12.
    const RingCase cases[] = {
        {60, 30, 2, "S12 E6 O21 E6 O21 E6", 90, 195, 225, 330},
        {360, 30, 2, "S72", 0, 0, 0, 0},
        {12, 30, 1, "S3 E6 O57 E6", 45, 330, 0, 0},
        {60, 30, 0, "S12 E60", 0, 0, 0, 0},
        // Only the first area and the last of the others reach the material and the note.
        {30, 30, 3, "S6 E6 O14 E6 O14 E6 O14 E6", 60, 130, 260, 330},
        // Shares of 117 and 115 degrees, laid in whole slots.
        {50, 25, 2, "S10 E5 O24 E5 O23 E5", 75, 195, 220, 335},
        // Gaps of 0 degrees: the areas run on to the end of the ring.
        {60, 0, 2, "S12 O60", 60, 210, 210, 360},
    };
    // One disk serves every row, so a build must also clear what the row before left: the 360 row
    // has to bring the obstacle bounds back to 0.
    Disk* disk = MakeDisk("Disk");
    for (const RingCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.angleArea << "/" << c.supplySpace << "/" << c.supplyNumber);
        disk->SetDiskData(3, 0, c.supplyNumber, c.supplySpace, c.angleArea);
        disk->CreateDisk();
        EXPECT_EQ(Runs(*disk), c.runs);
        EXPECT_EQ(Get(disk, "_Angle1Start"), 0.0f);
        EXPECT_EQ(Get(disk, "_Angle1End"), static_cast<float>(c.angleArea));
        EXPECT_EQ(Get(disk, "_Angle2Start"), c.obstacleStart);
        EXPECT_EQ(Get(disk, "_Angle2End"), c.obstacleEnd);
        EXPECT_EQ(Get(disk, "_Angle4Start"), c.obstacleTwoStart);
        EXPECT_EQ(Get(disk, "_Angle4End"), c.obstacleTwoEnd);
        EXPECT_EQ(Get(disk, "_TransparentStart"), 0.0f);
        EXPECT_EQ(Get(disk, "_TransparentEnd"), 0.0f);
        Note* note = NoteOf(disk);
        EXPECT_EQ(note->angleArea(), static_cast<float>(c.angleArea));
        EXPECT_EQ(note->obstacleStart(), c.obstacleStart);
        EXPECT_EQ(note->obstacleEnd(), c.obstacleEnd);
        EXPECT_EQ(note->obstacleTwoStart(), c.obstacleTwoStart);
        EXPECT_EQ(note->obstacleTwoEnd(), c.obstacleTwoEnd);
        EXPECT_EQ(note->type(), 3);
    }
}

TEST_F(DiskTest, SlotTracesNameEachSlotOnce) {
    Disk* disk = MakeDisk("Disk", 8);
    // A slot stays 5 degrees wide on a ring of 8 slots: 10 degrees fill two, the gap two more, and
    // the obstacle is cut off at slot 7 before the closing gap.
    disk->SetDiskData(0, 0, 1, 10, 10);
    disk->CreateDisk();
    EXPECT_EQ(disk->angleColorString, ",0,1");
    EXPECT_EQ(disk->spaceString, ",2,3");
    EXPECT_EQ(disk->obstacleColorString, ",4,5,6,7");
}

TEST_F(DiskTest, ColoursComeFromTheCurrentSetAtBuildTime) {
    Disk* disk = MakeDisk("Disk");
    disk->SetDiskData(0, 0, 2, 30, 60);
    disk->CreateDisk();
    auto ring = RingOf(disk);
    EXPECT_EQ(ring->GetColor("_Color1"), Ball(0));
    EXPECT_EQ(ring->GetColor("_Color2"), Obstacle(1));
    EXPECT_EQ(ring->GetColor("_Color4"), Obstacle(2));
    EXPECT_FALSE(ringMaterial->HasColor("_Color1")) << "the shared ring material stays clean";

    selector->SetRandomSet();            // set 1
    disk->gameObject().SetActive(true);  // activation rebuilds
    EXPECT_EQ(ring->GetColor("_Color1"), Ball(1));
    EXPECT_EQ(ring->GetColor("_Color4"), Obstacle(3));
}

TEST_F(DiskTest, AColourChangerAdvancesTheSetAndGivesItsBallColourToTheNote) {
    Disk* disk = MakeDisk("Changer");
    disk->SetDiskData(0, 0, 2, 30, 360);
    // The step happens in SetDiskData, before any build, so the build below already paints with
    // set 1.
    EXPECT_EQ(StoredIndex(), 1);
    EXPECT_EQ(selector->currentColorSet->playerColor, 1);
    EXPECT_EQ(NoteOf(disk)->nextPlayerColor(), 1);
    disk->CreateDisk();
    EXPECT_EQ(RingOf(disk)->GetColor("_Color1"), Ball(1));
    // Taken again (a release in play): one more step.
    disk->SetDiskData(0, 0, 2, 30, 360);
    EXPECT_EQ(NoteOf(disk)->nextPlayerColor(), 2);
}

TEST_F(DiskTest, RotationAndCutOut) {
    Disk* disk = MakeDisk("Disk");
    disk->SetDiskData(0, 0, 1, 30, 60);
    // The stored amount is the record less 40, and the written value brings amounts above 180 into
    // the negative half: 300 gives 260, then 260 - 360 = -100. Exactly 180 is not wrapped.
    for (auto [record, amount, written] :
         {std::tuple{300.0f, 260.0f, -100.0f}, std::tuple{100.0f, 60.0f, 60.0f},
          std::tuple{220.0f, 180.0f, 180.0f}}) {
        disk->SetRotation(record, 5.0f);
        disk->CreateDisk();
        EXPECT_EQ(disk->_rotationAmount, amount);
        EXPECT_FLOAT_EQ(disk->_rotationIndex, 0.1f);
        EXPECT_EQ(Get(disk, "_Rotation"), written);
    }
    disk->ToggleMeshRendererWithAngle(45);
    EXPECT_EQ(Get(disk, "_TransparentStart"), 30.0f);
    EXPECT_EQ(Get(disk, "_TransparentEnd"), 60.0f);
    disk->CreateDisk();
    EXPECT_EQ(Get(disk, "_TransparentStart"), 0.0f);
    EXPECT_EQ(Get(disk, "_TransparentEnd"), 0.0f);
}

TEST_F(DiskTest, TheLevelOverridesGapAndObstacleCount) {
    auto* songs = engine.scene().CreateObject("Songs")->AddComponent<SongsDataUpdater>();
    NewLevelData level;
    level.Name = "Level";
    // The sign is dropped, so -45 replaces the disk's gap of 30 with 45. Three gaps then leave 165
    // degrees for two obstacles, laid as 17 and 16 slots.
    level.sameSupplySpace = -45;
    songs->allLevelData.push_back(level);

    Disk* disk = MakeDisk("Disk");
    disk->SetDiskData(0, 0, 2, 30, 60);
    EXPECT_EQ(disk->supplySpace, 45);
    EXPECT_EQ(disk->supplyNumber, 2);
    disk->CreateDisk();
    EXPECT_EQ(Runs(*disk), "S12 E9 O17 E9 O16 E9");

    // The list holds a copy of level, so the edit goes to the element. Here -1 overrides the count
    // of 3 with 1, while a gap of 0 leaves the disk's own 20 in force.
    songs->allLevelData[0].sameSupplyNumber = -1;
    songs->allLevelData[0].sameSupplySpace = 0;
    disk->SetDiskData(0, 0, 3, 20, 60);
    EXPECT_EQ(disk->supplySpace, 20);
    EXPECT_EQ(disk->supplyNumber, 1);
}

}  // namespace
