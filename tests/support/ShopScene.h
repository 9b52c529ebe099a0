#pragma once

#include "app/PlatformServices.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/UiClick.h"
#include "scene/GameScene.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>
#include <glm/vec2.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune::testing {

// The game as it ships, on the headless backend with the bundled content, brought to the
// play screen of a fresh install (the free-ball offer closed). Ads run on a manual clock:
// AdvanceAds moves it.
class ShopScene : public ::testing::Test {
  protected:
    std::filesystem::path dataDir;
    Settings settings;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<PlatformServices> services;
    std::unique_ptr<GameScene> scene;
    std::unique_ptr<HeadlessBackend> backend;

    void SetUp() override;
    void TearDown() override;

    // Builds the game over the store of dataDir (kept from an earlier build when
    // `fresh` is false) and runs it to the play screen.
    void Launch(bool fresh = true);
    // `--set` style overrides applied to the shipped settings at each Launch.
    std::vector<std::string> overrides;
    // The headless screen in pixels, set before the scene is built (its ratio class too).
    glm::ivec2 screenSize{540, 960};
    void Shutdown();

    bool Shown(Screen screen) const { return scene->view->IsShown(screen); }
    // Without a count: frames until the condition holds, bounded by real time, for
    // downloads and decodes on their threads. With one: at most that many game frames.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 0);
    UiClickResult Click(std::string_view path);
    UiClickResult Click(GameObject* object);
    // Clicks like Click and returns how many transactions the store committed in the frame
    // of the release, whose handlers did the click's work; -1 when nothing was clicked.
    int CommitsOfClick(GameObject* object);
    GameObject* Find(std::string_view path) const { return scene->layout.Find(path); }
    // Moves the ad network's clock and lets its handlers reach the main thread.
    void AdvanceAds(double seconds);
    int Pref(const std::string& key, int fallback = 0) const;
    void SetDiamonds(int diamonds);
};

}  // namespace orbitune::testing
