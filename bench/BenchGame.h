#pragma once

#include "app/PlatformServices.h"
#include "autoplay/AutoplayBot.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/headless/HeadlessBackend.h"
#include "scene/GameScene.h"

#include <memory>
#include <string>

namespace orbitune::bench {

// The game as it ships, on the headless backend and a fresh data folder, with song `song`
// current: the settings and assets of the source tree, the platform services, the scene
// and the autoplay bot. The start-up loader loads the song; runs start with the play
// button's handler. The house ads are left out unless asked for: their interstitial waits
// for a press to close, and nothing here presses it.
class BenchGame {
  public:
    BenchGame(const std::string& name, int song, GameSceneOptions options = WithoutHouseAds());
    ~BenchGame();
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    // Frames until the loader has shown the play screen; false when it did not within a
    // minute of real time.
    bool WaitForPlayScreen();
    // What the play button does, once a full-screen ad up now has closed (as a person
    // waits for it).
    void StartRun();
    // One frame played by the bot.
    void Frame();
    // The run has ended (finish or game-over screen).
    bool RunOver() const;

    static const std::string& AssetsDir();
    static GameSceneOptions WithoutHouseAds();

    Settings settings;
    Engine engine;
    std::unique_ptr<PlatformServices> services;
    std::unique_ptr<GameScene> scene;
    std::unique_ptr<HeadlessBackend> backend;
    std::unique_ptr<AutoplayBot> bot;

  private:
    void WaitOutAd();
};

}  // namespace orbitune::bench
