/*
 * Decides which colour set is current and lets a designer edit it. A normal advance reads the
 * stored position, moves it one step with wrap-around, writes it back and copies that list entry
 * into currentColorSet. Colours are then looked up in the palette by the indices of the set. The
 * authoring operations change currentColorSet in place, and it reaches the list only through
 * AddCurrentColorSet, unless the current set is itself a list entry.
 */
#include "themes/ColorSelector.h"

#include "data/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"
#include "platform/io/PlayerPrefs.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSetData.h"
#include "themes/PipeMaterialChanger.h"
#include "themes/SkyBoxManager.h"
#include "themes/ThemeTargets.h"

#include <fmt/format.h>

#include <cstdint>

namespace orbitune {

namespace {

// Returns null after logging when there is no palette; callers then use a count of 0 or the
// missing colour.
const ColorPalet* Palet() {
    if (!ColorPalet::Instance) {
        Log::Error("ColorSelector: the scene has no ColorPalet");
    }
    return ColorPalet::Instance;
}

}  // namespace

void ColorSelector::Awake() {
    // A second selector removes its object but still makes sure the key exists.
    ClaimSingleInstance(Instance, this);
    PlayerPrefs* prefs = Prefs();
    // Starting at -1 makes the first advance land on entry 0.
    if (prefs && !prefs->HasKey(PrefKeys::ColorSetIndex)) {
        prefs->SetInt(PrefKeys::ColorSetIndex, -1);
    }
}

void ColorSelector::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

PlayerPrefs* ColorSelector::Prefs() const {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs) {
        Log::Error("ColorSelector: no preferences store; the colour-set position is not kept");
    }
    return prefs;
}

int ColorSelector::SetCount() const {
    return allColorSetData ? allColorSetData->Count() : 0;
}

std::shared_ptr<ColorSet> ColorSelector::SetAt(int index) const {
    return allColorSetData ? allColorSetData->At(index) : nullptr;
}

// Moves the stored position on and returns it. With three sets, -1 gives 0, 1 gives 2, and 2 gives
// 3, which wraps to 0. An empty list stores and returns 0, for which SetAt finds nothing. Without
// a store each call returns 0.
int ColorSelector::IncreaseAndGetValue() {
    PlayerPrefs* prefs = Prefs();
    // Added in 64 bits, so a stored value at the top of the int32 range cannot overflow before the
    // range check.
    int64_t value = (prefs ? int64_t{ReadPref(*prefs, PrefKeys::ColorSetIndex)} : -1) + 1;
    // A position past the end (the list got shorter) or a damaged negative one starts over.
    if (value >= SetCount() || value < 0) {
        value = 0;
    }
    if (prefs) {
        WritePref(*prefs, PrefKeys::ColorSetIndex, static_cast<int32_t>(value));
    }
    return static_cast<int>(value);
}

// A count of 0 gives 0. With a count of 4, 2 gives 3 and 3 gives 0.
int ColorSelector::NextWrapped(int value, int count) {
    int next = value + 1;
    return next >= count || next < 0 ? 0 : next;
}

int ColorSelector::RandomBelow(int count) {
    if (count <= 0) {
        return 0;
    }
    // The distribution includes both ends, hence count - 1; an empty range is not allowed, hence
    // the check above.
    return std::uniform_int_distribution<int>(0, count - 1)(_random);
}

void ColorSelector::SetRandomSet() {
    // Tested first, so this mode wins when both flags are set.
    if (isMyCombination) {
        SkyBoxManager::Instance->ChangeSkybox(currentColorSet->skyboxIndex);
        PipeMaterialChanger::Instance->ChangePipeMaterial(currentColorSet->pipeMaterialIndex);
        return;
    }
    if (isRandomCombination) {
        const ColorPalet* palet = Palet();
        // Only these two fields are drawn; the second obstacle colour, pipe material and sky keep
        // their values.
        currentColorSet->playerColor = RandomBelow(palet ? palet->BallColorsLength() : 0);
        currentColorSet->obstacleColorOne = RandomBelow(palet ? palet->ObstacleColorsLength() : 0);
        SkyBoxManager::Instance->ChangeSkybox(currentColorSet->skyboxIndex);
        return;
    }
    int index = IncreaseAndGetValue();
    std::shared_ptr<ColorSet> next = SetAt(index);
    if (!next) {
        Log::Error("ColorSelector: the list of colour sets is empty; the colours stay as they are");
        return;
    }
    currentColorSetIndex = index;
    // A copy, so authoring changes to the current set leave the list entry as it was.
    currentColorSet = std::make_shared<ColorSet>(*next);
}

void ColorSelector::SetCurrentColorSet() {
    PlayerPrefs* prefs = Prefs();
    int index = prefs ? ReadPref(*prefs, PrefKeys::ColorSetIndex) : -1;
    std::shared_ptr<ColorSet> stored = SetAt(index);
    if (!stored) {
        // Only the designer modes get here (they never advance from -1): keep their set.
        Log::Warning(fmt::format(
            "ColorSelector: stored colour set {} is not in the list of {}; the current set stays",
            index, SetCount()));
        return;
    }
    // Shares the list entry instead of copying it, so later in-place changes also change the list.
    // currentColorSetIndex is left alone, as this is not an advance.
    currentColorSet = stored;
}

Color ColorSelector::GetPlayerColorByIndex(int index) const {
    const ColorPalet* palet = Palet();
    return palet ? palet->GetBallColor(index) : Color::Missing();
}

Color ColorSelector::GetNextPlayerColor() const {
    // Does not wrap: with three sets and index 2, entry 3 does not exist and the missing colour is
    // returned.
    std::shared_ptr<ColorSet> next = SetAt(currentColorSetIndex + 1);
    if (!next) {
        Log::Error(
            fmt::format("ColorSelector: there is no colour set after {}", currentColorSetIndex));
        return Color::Missing();
    }
    return GetPlayerColorByIndex(next->playerColor);
}

int ColorSelector::GetCurrentPlayerColorIndex() const {
    // Reads the list entry, not currentColorSet, so changes made to a copied current set do not
    // show here.
    std::shared_ptr<ColorSet> current = SetAt(currentColorSetIndex);
    if (!current) {
        Log::Error(fmt::format("ColorSelector: there is no colour set {}", currentColorSetIndex));
        return 0;
    }
    return current->playerColor;
}

Color ColorSelector::GetCurrentParticleColor() const {
    const BallPaint* ball = gameObject().scene().FindObjectOfType<BallPaint>();
    if (!ball) {
        Log::Error("ColorSelector: the scene has no active ball");
        return Color::Missing();
    }
    return GetPlayerColorByIndex(ball->ParticleColorIndex());
}

void ColorSelector::ChangePlayerBallColor() {
    const ColorPalet* palet = Palet();
    // The new index is stored before the pipes and the ball are told to repaint.
    currentColorSet->playerColor =
        NextWrapped(currentColorSet->playerColor, palet ? palet->BallColorsLength() : 0);
    if (auto* sidePipes = engine().Get<SidePipesPaint>()) {
        sidePipes->PaintPipes();
    }
    if (BallPaint* ball = gameObject().scene().FindObjectOfType<BallPaint>()) {
        ball->CreatePlayerColor();
    }
}

// Changes only the index; nothing is repainted here.
void ColorSelector::ChangeObstacleColorOne() {
    const ColorPalet* palet = Palet();
    currentColorSet->obstacleColorOne =
        NextWrapped(currentColorSet->obstacleColorOne, palet ? palet->ObstacleColorsLength() : 0);
}

void ColorSelector::ChangeObstacleColorTwo() {
    const ColorPalet* palet = Palet();
    currentColorSet->obstacleColorTwo =
        NextWrapped(currentColorSet->obstacleColorTwo, palet ? palet->ObstacleColorsLength() : 0);
}

void ColorSelector::ChangeSkybox() {
    SkyBoxManager* skies = SkyBoxManager::Instance;
    // Without a sky manager the count is 0, so the step from -1 to 0 falls back to no sky.
    int count = skies ? skies->AllSkyBoxCount() : 0;
    int next = currentColorSet->skyboxIndex + 1;
    // Cycles -1, 0, 1, ..., count - 1, -1.
    currentColorSet->skyboxIndex = next >= count || next < 0 ? SkyBoxManager::kNoSky : next;
    if (skies) {
        skies->ChangeSkybox(currentColorSet->skyboxIndex);
    }
}

void ColorSelector::AddCurrentColorSet() {
    if (!allColorSetData) {
        allColorSetData = std::make_shared<ColorSetData>();
    }
    // Sets compare by all five fields, so an identical set is not added twice. The list gets a
    // copy.
    if (!allColorSetData->Contains(*currentColorSet)) {
        allColorSetData->Add(*currentColorSet);
    }
}

void ColorSelector::RemoveCurrentColorSet() {
    if (allColorSetData) {
        // currentColorSet holds its own reference, so the set stays current and valid even when it
        // was the entry removed.
        allColorSetData->RemoveAll(*currentColorSet);
    }
}

void ColorSelector::ResetColorSetIndex() {
    if (PlayerPrefs* prefs = Prefs()) {
        // With the key gone, the next Awake writes -1 again and the walk restarts at entry 0.
        prefs->DeleteKey(PrefKeys::ColorSetIndex);
    }
}

}  // namespace orbitune
