#pragma once

#include <string>

namespace orbitune {

namespace ads {
class AdNetwork;
}
class AutoplayWaits;
class Button;
class FrameDriver;
class GameScene;

// The bot's finger on the interface: buttons pressed by their layout path as a player
// presses them, with the full-screen ads that come in the way closed first.
class AutoplayClicker {
  public:
    AutoplayClicker(GameScene& scene, FrameDriver& backend, const ads::AdNetwork& network,
                    const AutoplayWaits& waits);

    // The button at a path of the layout ("PlayScreen/Content/Play_Button"). False, with
    // the reason logged and printed, when there is none or it could not be clicked.
    bool Click(const std::string& path) const;
    bool ClickButton(Button& button, const std::string& name = {}) const;
    // Under a full-screen ad: headless it closes by itself, in a window the bot presses
    // its close button once a player could (a rewarded one once it has paid).
    void WaitOutAd() const;
    // Skips and closes a house interstitial through its buttons.
    void DismissHouseAd() const;

  private:
    GameScene& _scene;
    FrameDriver& _backend;
    const ads::AdNetwork& _network;
    const AutoplayWaits& _waits;
};

}  // namespace orbitune
