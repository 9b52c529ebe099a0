#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "services/AdRewardTargets.h"
#include "ui/RewardObject.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orbitune {

class Button;
class GameObject;
class Image;
class Text;

// The free ball offer: shows the FreeRewardPopUp with a randomly picked ball the player
// does not own yet; collecting it asks for a rewarded video (reward index -1), whose grant
// stores the ball and closes the offer.
class RewardPanel : public Component, public BallOffer {
  public:
    ORBITUNE_CLONABLE(RewardPanel)

    static constexpr int CollectRewardIndex = -1;

    // Scene-set.
    GameObject* mainPanel = nullptr;
    Image* rewardImage = nullptr;
    Button* collectRewardButton = nullptr;
    Button* closeButton = nullptr;
    // The offer's heading; it names the ball won before the offer closes.
    Text* titleText = nullptr;
    std::vector<RewardObject> rewardObjects;
    // Key of the offered ball, "-1" when none.
    std::string currentSelectedObject = "-1";
    // Scene-set: a fixed seed makes the picks repeatable (tests, the autoplay); below 0 the
    // picks differ between launches.
    int64_t randomSeed = -1;

    void ShowPanel();
    void TogglePanel(bool status);

    const std::string& OfferedBallKey() const override { return currentSelectedObject; }
    // The ball granted: the card names it and keeps only its close button.
    void CloseBallOffer() override;
    // "OWL" for the offer of ball/owl.
    static std::string BallName(const RewardObject& ball);

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    bool IsOwned(const std::string& key) const;
    void WireButtons();
    void OnCollect();
    void OnClose();
    const RewardObject* Offered() const;
    void ShowOffering(bool offering);

    std::mt19937 _random;
    Button* _wiredCollect = nullptr;
    Button* _wiredClose = nullptr;
    ListenerId _collectListener = 0;
    ListenerId _closeListener = 0;
    std::string _title;
};

}  // namespace orbitune
