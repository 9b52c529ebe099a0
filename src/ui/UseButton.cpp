/*
 * Records the skin of currentId as owned and as the current ball on a click, then switches to the
 * play screen. ToggleButton sets that id, so it must run before the click that should store it;
 * until then the id is 0.
 */
#include "ui/UseButton.h"

#include "data/PrefKeys.h"
#include "gameplay/AudioManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ShopButtonPulse.h"
#include "ui/ViewController.h"

namespace orbitune {

void UseButton::Awake() {
    buttonImage = gameObject().GetComponent<Image>();
}

void UseButton::OnEnable() {
    StartCoroutine(ShopButtonPulse::Run(*this));
}

void UseButton::ToggleButton(bool status, int id) {
    if (buttonImage) {
        buttonImage->SetEnabled(status);
    }
    // Taken even when status is false or there is no image.
    currentId = id;
}

void UseButton::ShowInUse(bool inUse) {
    // The caption is the Text on the first child; without either, nothing changes.
    Transform* caption = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    if (Text* text = caption ? caption->gameObject().GetComponent<Text>() : nullptr) {
        text->text = inUse ? "IN USE" : "USE";
    }
}

// The key is stored even when it already holds 1.
void UseButton::OnClickEvent() {
    UIButton::OnClickEvent();
    AudioManager::instance->Sound(AudioManager::ButtonClickSlot);
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        prefs->SetInt(PrefKeys::BallOwned(currentId), 1);
        WritePref(*prefs, PrefKeys::CurrentBall, currentId);
    }
    // Runs even when there was no PlayerPrefs to store into.
    ViewController::Instance->SwitchPanel(Screen::PlayScreen);
}

void UseButton::RemapReferences(const CloneMap& map) {
    buttonImage = map.Remap(buttonImage);
}

}  // namespace orbitune
