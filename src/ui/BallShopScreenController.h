#pragma once

#include "platform/Component.h"

#include <vector>

namespace orbitune {

class BallShopItem;
class DemoBall;
class UnlockButton;
class UnlockUsingVideoButton;
class UseButton;

// The ball shop screen: a grid of skins (item k is skin k), the rotating preview ball, and
// use for an owned skin or unlock-by-video for one that is not. The selection starts at
// the skin in use and follows the item clicks; ownership is read at every selection.
class BallShopScreenController : public Component {
  public:
    ORBITUNE_CLONABLE(BallShopScreenController)

    // Scene-set.
    std::vector<BallShopItem*> allItems;
    UseButton* useButton = nullptr;
    UnlockButton* unlockButton = nullptr;
    UnlockUsingVideoButton* unlockUsingVideoButton = nullptr;
    DemoBall* demoBall = nullptr;

    void SwitchToNewItemByIndex(int index);
    // Stores the selected skin as owned and shows its use button.
    void UnlockCurrentlySelectedItem();

    int currentlySelectedItem() const { return _currentlySelectedItem; }

    void Start() override;
    void OnEnable() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    // The grid's owned, locked and in-use marks, from the store.
    void ShowMarks();
    int32_t _currentlySelectedItem = 0;
};

}  // namespace orbitune
