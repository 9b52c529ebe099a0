#pragma once

#include "platform/Color.h"
#include "platform/Component.h"
#include "themes/ColorSet.h"

#include <cstdint>
#include <memory>
#include <random>

namespace orbitune {

class ColorSetData;
class PlayerPrefs;

// Walks the authored list of colour sets and holds the current set. The position in
// the list is stored under "ColorSetIndex" (-1 before the first advance), so runs and
// launches continue through the list. Every read of the position goes to the store at
// the moment the rule runs.
//
// Normal game: SetRandomSet advances one step (platform set-up, every colour-changer
// disk set up). Designer modes (scene flags): isMyCombination keeps the hand-made
// current set and only applies its sky and pipe material; isRandomCombination draws
// a random ball and first obstacle colour without moving the stored position.
class ColorSelector : public Component {
  public:
    static inline ColorSelector* Instance = nullptr;

    // Scene-set.
    std::shared_ptr<ColorSetData> allColorSetData;
    bool isRandomCombination = false;
    bool isMyCombination = false;
    // Index of the set most recently taken from the list by an advance.
    int32_t currentColorSetIndex = 0;
    // The set colours are drawn from. Never null.
    std::shared_ptr<ColorSet> currentColorSet = std::make_shared<ColorSet>();

    void Awake() override;
    void OnDestroy() override;

    // Used by the game.
    void SetRandomSet();
    void SetCurrentColorSet();
    Color GetPlayerColorByIndex(int index) const;

    // Queries without a caller in the game.
    Color GetNextPlayerColor() const;
    int GetCurrentPlayerColorIndex() const;
    Color GetCurrentParticleColor() const;

    // Authoring operations, bound to debug controls by a designer.
    void ChangePlayerBallColor();
    void ChangeObstacleColorOne();
    void ChangeObstacleColorTwo();
    void ChangeSkybox();
    void AddCurrentColorSet();
    void RemoveCurrentColorSet();
    void ResetColorSetIndex();

    // Seeds the designer mode's random draws (tests).
    void SeedRandom(std::uint32_t seed) { _random.seed(seed); }

  private:
    int IncreaseAndGetValue();
    int SetCount() const;
    std::shared_ptr<ColorSet> SetAt(int index) const;
    PlayerPrefs* Prefs() const;
    int RandomBelow(int count);
    static int NextWrapped(int value, int count);

    std::mt19937 _random{std::random_device{}()};
};

}  // namespace orbitune
