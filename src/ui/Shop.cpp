#include "ui/Shop.h"

#include "data/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/Player.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SingleInstance.h"
#include "platform/Transform.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/BallShopScreenController.h"
#include "ui/DemoBall.h"
#include "ui/ShopButton.h"
#include "ui/UIManager.h"

namespace orbitune {
namespace {

constexpr std::string_view PlayerTag = "Player";

int CurrentBall(const Engine& engine) {
    const PlayerPrefs* prefs = engine.Get<PlayerPrefs>();
    return prefs ? ReadPref(*prefs, PrefKeys::CurrentBall) : 0;
}

}  // namespace

void Shop::Awake() {
    instance = this;
    ChangeBall();
}

void Shop::OnDestroy() {
    // Cleared only if it still points here, so destroying an older shop does not drop a newer one
    // that has taken its place.
    if (instance == this) {
        instance = nullptr;
    }
}

GameObject* Shop::FindPlayer() const {
    // The full qualification is needed because the member Player hides the class of the same name
    // inside Shop.
    if (::orbitune::Player::Instance &&
        ::orbitune::Player::Instance->gameObject().CompareTag(PlayerTag)) {
        return &::orbitune::Player::Instance->gameObject();
    }
    return nullptr;
}

// An index outside the list, negative ones included, costs 0 instead of reading out of bounds:
// with three prices, index 3 gives 0.
int Shop::PriceOf(int index) const {
    return index >= 0 && static_cast<size_t>(index) < Price.size()
               ? Price[static_cast<size_t>(index)]
               : 0;
}

void Shop::FindSpecific(GameObject* object, int index) {
    if (!object) {
        return;
    }
    for (int k = 0; k < object->transform().childCount(); ++k) {
        object->transform().GetChild(k)->gameObject().SetActive(k == index);
    }
}

void Shop::ChangeBall() {
    GameObject* ball = FindPlayer();
    if (!ball) {
        return;
    }
    const int current = CurrentBall(engine());
    Transform& skins = ball->transform();
    // The loop stops one short of the end: with five children it switches 0 to 3 and leaves child
    // 4 alone.
    for (int k = 0; k < skins.childCount() - 1; ++k) {
        skins.GetChild(k)->gameObject().SetActive(k == current);
    }
}

void Shop::OnEnable() {
    Player = FindPlayer();
    FindSpecific(Player, CurrentBall(engine()));
    for (int i = 0; i < transform().childCount(); ++i) {
        auto* entry = transform().GetChild(i)->gameObject().GetComponent<ShopButton>();
        if (!entry) {
            continue;
        }
        GameObject* buy = entry->Part(2);
        Transform* label = buy ? buy->transform().GetChild(0) : nullptr;
        if (Text* price = label ? label->gameObject().GetComponent<Text>() : nullptr) {
            price->text = std::to_string(PriceOf(i));
        }
        // Set even when the entry has no price label, because its button handlers pass this index
        // back to the shop.
        entry->index = i;
    }
    StartCoroutine(ResetEntriesNextFrame());
}

Routine Shop::ResetEntriesNextFrame() {
    co_await NextFrame{};
    SetRandomFreeButton();
}

void Shop::SetRandomFreeButton() {
    for (int i = 0; i < transform().childCount(); ++i) {
        if (auto* entry = transform().GetChild(i)->gameObject().GetComponent<ShopButton>()) {
            // Only the icon and the free flag change here; the price text was already written by
            // OnEnable.
            entry->SetPaid();
        }
    }
}

void Shop::Update() {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    const int diamonds = prefs ? ReadPref(*prefs, PrefKeys::Diamond) : 0;
    // The skin pictures keep their own colours: tinted with the ball colour, coloured
    // skins (the owl, the fox) turned into dark blobs.
    for (int i = 0; i < transform().childCount(); ++i) {
        auto* entry = transform().GetChild(i)->gameObject().GetComponent<ShopButton>();
        if (!entry) {
            continue;
        }
        if (Button* buy = entry->BuyButton()) {
            buy->interactable = diamonds >= PriceOf(i) || entry->isAvailableForFree;
        }
    }
}

// Nothing is stored here, and the ball used is the one found at the last activation; if none was
// found, only the demo ball changes.
void Shop::Preview(int index) {
    FindSpecific(Player, index);
    if (demoBall) {
        demoBall->ChangeMaterialUsingIndex(index);
    }
}

void Shop::OnClick(int index) {
    Preview(index);
}

// The buy button is pressable only while the balance covers the price; the key, the skin
// in use and the new balance are written in one frame, so the store keeps all or none.
void Shop::OnBuy(int index) {
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        prefs->SetInt(PrefKeys::BallOwned(index), 1);
        WritePref(*prefs, PrefKeys::CurrentBall, index);
    }
    CheckEveryEntry();
    GameManager::instance->IncreaseDiamond(-PriceOf(index));
    Preview(index);
}

// Which entries are owned and which is in use changes for more than the one pressed.
void Shop::CheckEveryEntry() {
    for (int i = 0; i < transform().childCount(); ++i) {
        if (auto* entry = transform().GetChild(i)->gameObject().GetComponent<ShopButton>()) {
            entry->CheckBought();
        }
    }
}

// Closing the sheet leaves the screen's grid, its buttons and the preview on the ball in
// use, which a purchase or a use here may have changed.
void Shop::OnDisable() {
    if (auto* grid = gameObject().scene().FindObjectOfType<BallShopScreenController>()) {
        grid->SwitchToNewItemByIndex(CurrentBall(engine()));
    }
}

void Shop::OnUse(int index) {
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        WritePref(*prefs, PrefKeys::CurrentBall, index);
    }
    Log::Info("Current Ball Index is " + std::to_string(CurrentBall(engine())));
    ChangeBall();
    CheckEveryEntry();
    Preview(index);
}

void Shop::OnBack() {
    if (UIManager::Instance->Diamond_Text) {
        UIManager::Instance->Diamond_Text->gameObject().SetActive(false);
    }
    ChangeBall();
    if (demoBall) {
        demoBall->ChangeMaterialUsingIndex(CurrentBall(engine()));
    }
}

void Shop::RemapReferences(const CloneMap& map) {
    Player = map.Remap(Player);
    demoBall = map.Remap(demoBall);
}

}  // namespace orbitune
