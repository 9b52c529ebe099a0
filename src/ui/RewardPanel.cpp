#include "ui/RewardPanel.h"

#include "gameplay/AudioManager.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "services/NetworkAdManager.h"
#include "ui/ViewController.h"

#include <algorithm>

namespace orbitune {

void RewardPanel::Awake() {
    _random.seed(randomSeed >= 0 ? static_cast<std::mt19937::result_type>(randomSeed)
                                 : std::random_device{}());
}

void RewardPanel::ShowPanel() {
    ViewController::Instance->TogglePopUp(PopUp::FreeRewardPopUp, true);
    currentSelectedObject = "-1";
    const int count = static_cast<int>(rewardObjects.size());
    if (count > 0) {
        std::uniform_int_distribution<int> pick(0, count - 1);
        for (int attempt = 0; attempt < count; ++attempt) {
            const RewardObject& candidate = rewardObjects[static_cast<size_t>(pick(_random))];
            if (!IsOwned(candidate.rewardKey)) {
                currentSelectedObject = candidate.rewardKey;
                if (rewardImage) {
                    rewardImage->sprite = candidate.rewardImage;
                }
                break;
            }
        }
    }
    TogglePanel(currentSelectedObject != "-1");
    WireButtons();
}

void RewardPanel::TogglePanel(bool status) {
    if (mainPanel) {
        mainPanel->SetActive(status);
    }
}

bool RewardPanel::IsOwned(const std::string& key) const {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    return prefs && prefs->GetInt(key, 0) == 1;
}

// However often the offer is shown, each click acts once: the buttons are listened to
// once, by this panel.
void RewardPanel::WireButtons() {
    if (collectRewardButton && collectRewardButton != _wiredCollect) {
        _wiredCollect = collectRewardButton;
        _collectListener = collectRewardButton->onClick.AddListener([this] { OnCollect(); });
    }
    if (closeButton && closeButton != _wiredClose) {
        _wiredClose = closeButton;
        _closeListener = closeButton->onClick.AddListener([this] { OnClose(); });
    }
}

void RewardPanel::OnCollect() {
    NetworkAdManager::Instance->ShowRewardedAd(CollectRewardIndex);
}

void RewardPanel::OnClose() {
    AudioManager::instance->Sound(AudioManager::ButtonClickSlot);
    TogglePanel(false);
}

void RewardPanel::OnDestroy() {
    // The buttons may go first when the whole pop-up is destroyed.
    const Scene& scene = gameObject().scene();
    const auto buttons = scene.FindObjectsOfType<Button>(true);
    auto alive = [&](const Button* b) {
        return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
    };
    if (_wiredCollect && alive(_wiredCollect)) {
        _wiredCollect->onClick.RemoveListener(_collectListener);
    }
    if (_wiredClose && alive(_wiredClose)) {
        _wiredClose->onClick.RemoveListener(_closeListener);
    }
}

void RewardPanel::RemapReferences(const CloneMap& map) {
    mainPanel = map.Remap(mainPanel);
    rewardImage = map.Remap(rewardImage);
    collectRewardButton = map.Remap(collectRewardButton);
    closeButton = map.Remap(closeButton);
    _wiredCollect = nullptr;
    _wiredClose = nullptr;
}

}  // namespace orbitune
