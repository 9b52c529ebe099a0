#include "ui/UseButton.h"

#include "data/PrefKeys.h"
#include "gameplay/AudioManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Image.h"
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
    currentId = id;
}

// The key is stored even when it already holds 1.
void UseButton::OnClickEvent() {
    UIButton::OnClickEvent();
    AudioManager::instance->Sound(AudioManager::ButtonClickSlot);
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        prefs->SetInt(PrefKeys::BallOwned(currentId), 1);
        WritePref(*prefs, PrefKeys::CurrentBall, currentId);
    }
    ViewController::Instance->SwitchPanel(Screen::PlayScreen);
}

void UseButton::RemapReferences(const CloneMap& map) {
    buttonImage = map.Remap(buttonImage);
}

}  // namespace orbitune
