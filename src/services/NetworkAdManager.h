#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitune {

// Minimal form for the gameplay scene, without an ad network: the banner and
// interstitial calls of the song end and the game over are recorded in `calls`;
// ShowRewardedAd(int) records the index in Reward_NO; OnReward grants reward index 0,
// the continue of a lost run, in full (the other indices are recorded only). Keep the
// public names as they are when the full form replaces this one.
class NetworkAdManager : public Component {
  public:
    static inline NetworkAdManager* Instance = nullptr;

    // Reward index of the rewarded video most recently asked for.
    int32_t Reward_NO = 0;

    void ShowBannerAd();
    void HideBannerAd();
    void ShowInterstitialAd();
    void ShowInterstitialAdWithDelay();
    void ShowRewardedAd(int rewardIndex);
    // Grants the reward of Reward_NO; the argument is not consulted.
    void OnReward(int reward_Index);

    // Every call answered, in order: "HideBannerAd", "ShowRewardedAd(0)", ...
    std::vector<std::string> calls;

    void Awake() override;
    void OnDestroy() override;

  private:
    void ContinueLostRun();
};

}  // namespace orbitune
