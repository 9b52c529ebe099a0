#pragma once

#include "app/PlatformServices.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/io/Reachability.h"
#include "platform/ui/UiClick.h"
#include "scene/GameScene.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>
#include <glm/vec2.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune::testing {

// The whole game as it ships, on the headless backend: the bundled assets, settings and
// content, the platform services over a store of the test's own, the assembled scene and
// its interface. A test says what differs before Launch, then plays it through its real
// buttons and reads what it stored.
class LaunchedGame {
  public:
    LaunchedGame() = default;
    LaunchedGame(const LaunchedGame&) = delete;
    LaunchedGame& operator=(const LaunchedGame&) = delete;
    virtual ~LaunchedGame();

    // What the launch is made of; set before Launch.
    std::filesystem::path dataDir;
    // `--set` style assignments over the bundled settings, refused as the command line's are.
    std::vector<std::string> overrides;
    ReachabilityMode reachability = ReachabilityMode::Online;
    // The ad network's clock moves only with AdvanceAds, so no ad comes up by itself.
    bool manualAdClock = false;
    // The headless screen in pixels, set before the scene is built (its ratio class too).
    glm::ivec2 screenSize{540, 960};
    // The scene's parts that differ (a pool of an exact size, no house ads).
    GameSceneOptions sceneOptions;

    Settings settings;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<PlatformServices> services;
    std::unique_ptr<GameScene> scene;
    std::unique_ptr<HeadlessBackend> backend;

    // Builds the game over dataDir's store (kept from an earlier launch when `fresh` is
    // false); no frame has run yet.
    void Launch(bool fresh = true);
    // The scene first, then the services it reached, the engine last.
    void Shutdown();

    // Frames until `condition` holds, with a little real time after each, for at most
    // `limit` of real time: every wait on work of another thread (a download, a decode, an
    // ad network running on its own clock) is bounded so, not by a count of frames.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(180));
    // Frames until `condition` holds, at most `frames` of them: for what the game does on
    // its own clock alone (a countdown, a delayed call, the song's last moments).
    bool RunFramesUntil(const std::function<bool()>& condition, int frames);

    bool Shown(Screen screen) const { return scene->view->IsShown(screen); }
    // A scene object by its layout path ("PlayScreen/Content/Play_Button").
    GameObject* Find(std::string_view path) const;
    // A press and release on the button, as a finger makes them; no click when it is
    // hidden, covered or off screen.
    UiClickResult Click(std::string_view path);
    UiClickResult Click(GameObject* object);

    // From launch to the play screen of a fresh install, as a player gets there: the
    // free-ball offer closed when it comes up (its check waits 500 ms of real time).
    void ReachPlayScreen();
    // The play button pressed on the play screen: a run of the current song.
    void StartRun();

    // The store, as the game left it.
    int Pref(const std::string& key, int fallback = 0) const;
    int Diamonds() const;
    // Moves the ad network's clock (manualAdClock) and lets its handlers reach the main
    // thread.
    void AdvanceAds(double seconds);

  protected:
    // Settings a test changes beyond `overrides` (values no command line could give).
    virtual void Configure(Settings&) {}
    // The services are up, the scene not built: values stored before the launch.
    virtual void BeforeBuild() {}
    // The scene is built, no frame has run: parts added to it (the editor).
    virtual void AfterBuild() {}
};

// A LaunchedGame for each test, over a data folder named after the test, emptied before
// and after it. The test calls Launch itself (after its own set-up).
class LaunchedGameTest : public ::testing::Test, public LaunchedGame {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace orbitune::testing
