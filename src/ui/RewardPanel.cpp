/*
 * Offers the player a random ball they do not own in exchange for a rewarded video. ShowPanel
 * resets the card, draws a ball and wires the buttons; OnCollect asks for the video, and
 * CloseBallOffer turns the card into a notice of the ball won. currentSelectedObject ties these
 * steps together: it holds the offered key from the draw until the next ShowPanel, and "-1" means
 * no offer.
 */
#include "ui/RewardPanel.h"

#include "gameplay/AudioManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/NetworkAdManager.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <cctype>

namespace orbitune {

void RewardPanel::Awake() {
    if (titleText) {
        // Kept because CloseBallOffer overwrites the heading; ShowOffering(true) puts this text
        // back for the next offer.
        _title = titleText->text;
    }
    _random.seed(randomSeed >= 0 ? static_cast<std::mt19937::result_type>(randomSeed)
                                 : std::random_device{}());
}

void RewardPanel::ShowPanel() {
    ViewController::Instance->TogglePopUp(PopUp::FreeRewardPopUp, true);
    ShowOffering(true);
    // Cleared before the draw, so a ball from an earlier offer cannot stay selected when this draw
    // finds none.
    currentSelectedObject = "-1";
    const int count = static_cast<int>(rewardObjects.size());
    if (count > 0) {
        std::uniform_int_distribution<int> pick(0, count - 1);
        // The draws are independent and may repeat a ball. Their number is capped at the ball
        // count, so the loop ends even when all are owned; the key then stays "-1" and the card is
        // hidden.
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

const RewardObject* RewardPanel::Offered() const {
    for (const RewardObject& ball : rewardObjects) {
        if (ball.rewardKey == currentSelectedObject) {
            return &ball;
        }
    }
    return nullptr;
}

std::string RewardPanel::BallName(const RewardObject& ball) {
    // "ball/snow_owl" becomes "SNOW OWL". Without a slash rfind gives npos, and npos + 1 wraps to
    // 0, so the whole text is used.
    std::string name = ball.rewardImage.substr(ball.rewardImage.rfind('/') + 1);
    std::replace(name.begin(), name.end(), '_', ' ');
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// Closing at once said nothing of what was won (and the grant comes while the video is
// still up): the card stays, its heading naming the ball, until the player closes it.
void RewardPanel::CloseBallOffer() {
    const RewardObject* won = Offered();
    // If the player has already closed the card, it stays hidden instead of coming back with the
    // ball's name.
    if (!won || !titleText || !mainPanel || !mainPanel->activeSelf()) {
        TogglePanel(false);
        return;
    }
    ShowOffering(false);
    titleText->text = BallName(*won) + " IS YOURS!";
}

// The offer's heading and its collect button, or the won ball's name with the close
// button alone.
void RewardPanel::ShowOffering(bool offering) {
    if (titleText && offering) {
        titleText->text = _title;
    }
    if (collectRewardButton) {
        collectRewardButton->gameObject().SetActive(offering);
    }
}

bool RewardPanel::IsOwned(const std::string& key) const {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    // Without preferences, or with no value stored under the key, a ball counts as not owned.
    return prefs && prefs->GetInt(key, 0) == 1;
}

// However often the offer is shown, each click acts once: the buttons are listened to
// once, by this panel.
void RewardPanel::WireButtons() {
    // The remembered pointer marks the button as wired, and the stored id is what OnDestroy needs
    // to remove the listener.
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
    // Compares addresses only, so a button that is already gone is not dereferenced. Listeners on
    // surviving buttons must be removed because they capture this panel.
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
    titleText = map.Remap(titleText);
    // A clone has wired nothing itself. With these cleared, its next ShowPanel adds listeners that
    // capture the clone, and its OnDestroy leaves the original's listeners alone.
    _wiredCollect = nullptr;
    _wiredClose = nullptr;
}

}  // namespace orbitune
