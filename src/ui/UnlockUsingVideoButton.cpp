/*
 * Asks for a rewarded ad on a click and, in the callback handed over with that request, has the
 * ball shop unlock its selected item.
 */
#include "ui/UnlockUsingVideoButton.h"

#include "gameplay/AudioManager.h"
#include "platform/Scene.h"
#include "services/NetworkAdManager.h"
#include "ui/BallShopScreenController.h"
#include "ui/ShopButtonPulse.h"

namespace orbitune {

void UnlockUsingVideoButton::OnEnable() {
    StartCoroutine(ShopButtonPulse::Run(*this));
}

void UnlockUsingVideoButton::OnClickEvent() {
    UIButton::OnClickEvent();
    AudioManager::instance->Sound(AudioManager::ButtonClickSlot);
    // Copied to a local so the callback captures the controller pointer by value and not the
    // button.
    BallShopScreenController* controller = ballShopScreenController;
    NetworkAdManager::Instance->ShowRewardedAd([controller] {
        if (controller) {
            controller->UnlockCurrentlySelectedItem();
        }
    });
}

void UnlockUsingVideoButton::RemapReferences(const CloneMap& map) {
    ballShopScreenController = map.Remap(ballShopScreenController);
}

}  // namespace orbitune
