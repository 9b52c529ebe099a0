#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <vector>

namespace orbitune {

// Full screens, by the tag each panel carries.
enum class Screen : int32_t {
    SplashScreen = 0,
    PlayScreen = 1,
    GamePlayScreen = 2,
    SongsShopScreen = 3,
    GameOverScreen = 4,
    GameFinishScreen = 5,
    BallShopScreen = 7,
};

// Pop-ups, by the tag each one carries.
enum class PopUp : int32_t {
    BallShopPopUp = 0,
    FreeRewardPopUp = 1,
    PausePopUp = 2,
    RewardFailedToLoadPopUp = 3,
    CheckConnectionPopUp = 4,
};

// Minimal form for the gameplay scene: answers SwitchPanel only, which records the
// screen asked for (the panels themselves come with the screen framework). Keep the
// public names as they are when the full form replaces this one.
class ViewController : public Component {
  public:
    static inline ViewController* Instance = nullptr;

    void SwitchPanel(Screen newPanelType);

    // Every screen switched to, in order, and the last one.
    const std::vector<Screen>& switchedPanels() const { return _switchedPanels; }
    bool hasScreen() const { return !_switchedPanels.empty(); }
    Screen currentScreen() const { return _switchedPanels.back(); }

    void Awake() override;
    void OnDestroy() override;

  private:
    std::vector<Screen> _switchedPanels;
};

}  // namespace orbitune
