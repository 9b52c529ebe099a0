/*
 * Passes a click on one grid cell to the shop screen above it, and lets that screen switch the
 * cell's border and marks. It keeps no selection state of its own.
 */
#include "ui/BallShopItem.h"

#include "gameplay/AudioManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "ui/BallShopScreenController.h"

namespace orbitune {

void BallShopItem::Awake() {
    itemController = gameObject().GetComponentInParent<BallShopScreenController>();
    if (ballImage) {
        ballImage->sprite = ballSprite;
    }
}

void BallShopItem::Start() {
    if (!selectionButton) {
        return;
    }
    selectionButton->onClick.AddListener([this] {
        AudioManager::instance->Sound(AudioManager::ButtonClickSlot);
        if (itemController) {
            // The sibling index is read at the click, not when the listener is added. The cells'
            // order under their parent must therefore match the order of the screen's item list.
            itemController->SwitchToNewItemByIndex(transform().GetSiblingIndex());
        }
    });
}

void BallShopItem::ToggleItem(bool status) {
    if (borderImage) {
        borderImage->sprite = status ? selectedBorder : normalBorder;
    }
}

void BallShopItem::ShowMarks(bool owned, bool inUse) {
    if (lockMark) {
        lockMark->SetActive(!owned);
    }
    if (inUseMark) {
        inUseMark->SetActive(inUse);
    }
}

// Each pointer is replaced by what the map returns for it, so a pointer field added to the class
// needs its line here too.
void BallShopItem::RemapReferences(const CloneMap& map) {
    lockMark = map.Remap(lockMark);
    inUseMark = map.Remap(inUseMark);
    borderImage = map.Remap(borderImage);
    ballImage = map.Remap(ballImage);
    selectionButton = map.Remap(selectionButton);
    itemController = map.Remap(itemController);
}

}  // namespace orbitune
