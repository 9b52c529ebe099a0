/*
 * Exercises how a ColorSelector steps through its list of colour sets while the position survives
 * in prefs under "ColorSetIndex". SetRandomSet advances and stores that position and takes a copy
 * of the entry, whereas SetCurrentColorSet goes from the stored position to the entry itself. The
 * designer flags bypass the stored position, and the authoring calls edit the current set or the
 * list. The tests work on the fixture's selector, prefs, palette and skies, so the order of calls
 * inside a test decides the position each check sees.
 */
#include "support/ThemesFixture.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

using namespace orbitune;
using orbitune::testing::ThemesFixture;

namespace {

using ColorSelectorTest = ThemesFixture;

TEST_F(ColorSelectorTest, FirstLaunchStoresMinusOneAndWalksTheListInOrder) {
    // The stored -1 stands for "before the first set": one advance makes it 0, so the first run
    // does not skip an entry.
    EXPECT_EQ(StoredIndex(), -1);
    std::vector<int> taken;
    for (int run = 0; run < 6; ++run) {
        selector->SetRandomSet();
        taken.push_back(selector->currentColorSetIndex);
        EXPECT_EQ(StoredIndex(), selector->currentColorSetIndex);
    }
    // Position 3 is the last of four, so the fifth run wraps to 0 and the sixth ends on 1.
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    // The current set is a copy: editing it leaves the list alone.
    selector->currentColorSet->playerColor = 9;
    EXPECT_EQ(selector->allColorSetData->At(1)->playerColor, 1);
}

TEST_F(ColorSelectorTest, AStoredPositionAtOrPastTheEndStartsOver) {
    // With four entries, 3 steps to 4 and falls off the end, 4 and 100 are already outside, and -7
    // would step to -6. None of them may be used as an index.
    for (int stored : {3, 4, 100, -7}) {
        prefs.SetInt("ColorSetIndex", stored);
        selector->SetRandomSet();
        EXPECT_EQ(selector->currentColorSetIndex, 0) << "stored " << stored;
        EXPECT_EQ(StoredIndex(), 0);
        EXPECT_EQ(*selector->currentColorSet, *selector->allColorSetData->At(0));
    }
}

TEST_F(ColorSelectorTest, AnExistingKeyIsKeptAndASecondSelectorStillChecksTheKey) {
    prefs.SetInt("ColorSetIndex", 2);
    engine.scene().CreateObject("Other")->AddComponent<ColorSelector>();
    // The duplicate's object is looked up only after a frame has run.
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(ColorSelector::Instance, selector);
    EXPECT_EQ(engine.scene().Find("Other"), nullptr);
    EXPECT_EQ(StoredIndex(), 2);

    prefs.DeleteKey("ColorSetIndex");
    engine.scene().CreateObject("Third")->AddComponent<ColorSelector>();
    // No frame runs in between, so the missing key is written back as -1 while the component is
    // being added, even though the instance is already taken.
    EXPECT_EQ(StoredIndex(), -1);
}

// A deleted key is not the same as a first launch: the advance counts from 0 rather than -1, so it
// lands on 1 and set 0 is passed over. In a list of one, that 1 wraps back to 0.
TEST_F(ColorSelectorTest, ResetDeletesTheKeySoTheNextAdvanceYieldsOne) {
    selector->SetRandomSet();
    selector->SetRandomSet();
    selector->ResetColorSetIndex();
    EXPECT_FALSE(prefs.HasKey("ColorSetIndex"));
    selector->SetRandomSet();
    EXPECT_EQ(selector->currentColorSetIndex, 1);

    selector->allColorSetData = Sets(1);
    selector->ResetColorSetIndex();
    selector->SetRandomSet();
    EXPECT_EQ(selector->currentColorSetIndex, 0);
}

TEST_F(ColorSelectorTest, ASingleSetListAlwaysYieldsZero) {
    selector->allColorSetData = Sets(1);
    for (int i = 0; i < 3; ++i) {
        selector->SetRandomSet();
        EXPECT_EQ(StoredIndex(), 0);
        EXPECT_EQ(selector->currentColorSet->playerColor, 0);
    }
}

TEST_F(ColorSelectorTest, SetCurrentColorSetTakesTheStoredEntryByReference) {
    prefs.SetInt("ColorSetIndex", 2);
    // The field is set to disagree with the stored 2, which shows that the stored position picks
    // the entry and that the field is left as it was.
    selector->currentColorSetIndex = 3;
    selector->SetCurrentColorSet();
    EXPECT_EQ(selector->currentColorSet, selector->allColorSetData->At(2));
    EXPECT_EQ(selector->currentColorSetIndex, 3);
    selector->ChangeObstacleColorOne();
    // The set is shared here, so stepping its first obstacle colour from 3 to 4 shows up in the
    // list.
    EXPECT_EQ(selector->allColorSetData->At(2)->obstacleColorOne, 4);
}

TEST_F(ColorSelectorTest, SetCurrentColorSetOutsideTheListKeepsTheSetAndWarns) {
    LogCapture log;
    auto designed = selector->currentColorSet;
    selector->SetCurrentColorSet();  // stored -1, as in the designer modes
    EXPECT_EQ(selector->currentColorSet, designed);
    EXPECT_TRUE(log.Contains(
        "ColorSelector: stored colour set -1 is not in the list of 4; the current set stays"));
}

TEST_F(ColorSelectorTest, DesignerModesLeaveTheStoredPositionAlone) {
    *selector->currentColorSet = ColorSet{2, 3, 4, 1, 1};
    selector->isMyCombination = true;
    selector->SetRandomSet();
    EXPECT_EQ(StoredIndex(), -1);
    EXPECT_EQ(*selector->currentColorSet, (ColorSet{2, 3, 4, 1, 1}));
    // The combination is still shown in full: sky 1, pipe index 1, and one pipe change counted in
    // "temp".
    EXPECT_EQ(renderSettings.skybox, skies->skyBoxes[1]);
    EXPECT_EQ(prefs.GetInt("temp"), 1);
    EXPECT_EQ(pipeChanger->currentPipeMaterialIndex, 1);

    selector->isMyCombination = false;
    selector->isRandomCombination = true;
    selector->SeedRandom(7);
    for (int i = 0; i < 50; ++i) {
        selector->SetRandomSet();
        EXPECT_GE(selector->currentColorSet->playerColor, 0);
        EXPECT_LT(selector->currentColorSet->playerColor, palet->BallColorsLength());
        EXPECT_GE(selector->currentColorSet->obstacleColorOne, 0);
        EXPECT_LT(selector->currentColorSet->obstacleColorOne, palet->ObstacleColorsLength());
        // Only the ball and first obstacle colours are checked as random draws; these two keep the
        // 4 and 1 of the combination set above.
        EXPECT_EQ(selector->currentColorSet->obstacleColorTwo, 4);
        EXPECT_EQ(selector->currentColorSet->pipeMaterialIndex, 1);
    }
    EXPECT_EQ(StoredIndex(), -1);
}

TEST_F(ColorSelectorTest, AuthoringWrapsIndicesAndEditsTheList) {
    *selector->currentColorSet = ColorSet{9, 9, 8, 0, -1};
    selector->ChangePlayerBallColor();
    selector->ChangeObstacleColorOne();
    selector->ChangeObstacleColorTwo();
    // Both 9s wrap to 0 at the end of their ten-entry tables, while 8 simply moves on to 9.
    EXPECT_EQ(*selector->currentColorSet, (ColorSet{0, 0, 9, 0, -1}));

    std::vector<int> skiesSeen;
    for (int i = 0; i < 4; ++i) {
        selector->ChangeSkybox();
        skiesSeen.push_back(selector->currentColorSet->skyboxIndex);
    }
    // The cycle has one more stop than there are skies, because -1 (no sky) sits between the last
    // and the first.
    EXPECT_EQ(skiesSeen, (std::vector<int>{0, 1, -1, 0}));
    skies->skyBoxes.clear();
    // With no skies left, -1 is the only stop, whether the step starts from 0 or from -1 itself.
    selector->ChangeSkybox();
    selector->ChangeSkybox();
    EXPECT_EQ(selector->currentColorSet->skyboxIndex, -1);

    selector->AddCurrentColorSet();
    selector->AddCurrentColorSet();
    // The second add finds an equal set in the list and leaves the count at 5.
    EXPECT_EQ(selector->allColorSetData->Count(), 5);
    selector->allColorSetData->Add(*selector->currentColorSet);
    selector->RemoveCurrentColorSet();
    EXPECT_EQ(selector->allColorSetData->Count(), 4);
    EXPECT_FALSE(selector->allColorSetData->Contains(*selector->currentColorSet));
}

TEST_F(ColorSelectorTest, QueriesReadTheListAndThePalette) {
    selector->SetRandomSet();
    selector->SetRandomSet();  // set 1
    EXPECT_EQ(selector->GetCurrentPlayerColorIndex(), 1);
    EXPECT_EQ(selector->GetNextPlayerColor(), Ball(2));
    EXPECT_EQ(selector->GetPlayerColorByIndex(7), Ball(7));

    LogCapture log;
    selector->currentColorSetIndex = 3;
    // This query does not wrap as SetRandomSet does: after the last position there is no next set,
    // so it answers with the missing colour.
    EXPECT_EQ(selector->GetNextPlayerColor(), Color::Missing());
    EXPECT_EQ(palet->GetObstacleColor(10), Color::Missing());
    EXPECT_TRUE(log.Contains("ColorPalet: index 10 is outside obstaclesColors (10 entries)"));
}

}  // namespace
