/*
 * Keeps the grid, the preview ball and the two action buttons in step with one selected index.
 * Clicks, the first start and an unlock all go through the same selection method, which reads
 * ownership and the skin in use from the stored preferences again. An unlock therefore only has to
 * write the store and select the same index once more.
 */
#include "ui/BallShopScreenController.h"

#include "data/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "ui/BallShopItem.h"
#include "ui/DemoBall.h"
#include "ui/UnlockButton.h"
#include "ui/UnlockUsingVideoButton.h"
#include "ui/UseButton.h"

namespace orbitune {

// The ball every player starts with is theirs: skin 0 counts as owned from the start.
void BallShopScreenController::Start() {
    // Ownership of skin 0 is written before the first selection, which reads it to choose between
    // the use and video buttons.
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (prefs) {
        prefs->SetInt(PrefKeys::BallOwned(0), 1);
    }
    SwitchToNewItemByIndex(prefs ? ReadPref(*prefs, PrefKeys::CurrentBall) : 0);
}

void BallShopScreenController::SwitchToNewItemByIndex(int index) {
    // An index that matches no item clears every border and leaves the preview ball as it was.
    for (size_t k = 0; k < allItems.size(); ++k) {
        const bool selected = static_cast<int>(k) == index;
        if (allItems[k]) {
            allItems[k]->ToggleItem(selected);
        }
        if (selected && demoBall) {
            demoBall->ChangeMaterialUsingIndex(index);
        }
    }
    _currentlySelectedItem = index;
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    // Without a store nothing counts as owned, so the video button is shown instead of the use
    // button.
    const bool owned = prefs && prefs->GetInt(PrefKeys::BallOwned(index), 0) == 1;
    const int inUse = prefs ? ReadPref(*prefs, PrefKeys::CurrentBall) : 0;
    if (useButton) {
        useButton->gameObject().SetActive(owned);
        useButton->ToggleButton(true, index);
        useButton->ShowInUse(index == inUse);
    }
    ShowMarks();
    if (unlockUsingVideoButton) {
        unlockUsingVideoButton->gameObject().SetActive(!owned);
    }
}

void BallShopScreenController::OnEnable() {
    ShowMarks();
}

void BallShopScreenController::ShowMarks() {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    const int inUse = prefs ? ReadPref(*prefs, PrefKeys::CurrentBall) : 0;
    for (size_t k = 0; k < allItems.size(); ++k) {
        const int skin = static_cast<int>(k);
        if (allItems[k]) {
            allItems[k]->ShowMarks(prefs && prefs->GetInt(PrefKeys::BallOwned(skin), 0) == 1,
                                   skin == inUse);
        }
    }
}

void BallShopScreenController::UnlockCurrentlySelectedItem() {
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        prefs->SetInt(PrefKeys::BallOwned(_currentlySelectedItem), 1);
    }
    // Selecting the same index again swaps the video button for the use button and takes the lock
    // off the item.
    SwitchToNewItemByIndex(_currentlySelectedItem);
}

void BallShopScreenController::RemapReferences(const CloneMap& map) {
    // The reference to the pointer is needed: a plain copy would leave the list's entries
    // unchanged.
    for (BallShopItem*& item : allItems) {
        item = map.Remap(item);
    }
    useButton = map.Remap(useButton);
    unlockButton = map.Remap(unlockButton);
    unlockUsingVideoButton = map.Remap(unlockUsingVideoButton);
    demoBall = map.Remap(demoBall);
}

}  // namespace orbitune
