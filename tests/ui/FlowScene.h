#pragma once

#include "content/Loader.h"
#include "platform/HttpClient.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiClick.h"
#include "platform/ui/UiInput.h"
#include "support/GameplayFixture.h"
#include "ui/UiLayout.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orbitune::testing {

// The gameplay test scene with what a player meets around it: the interface built from
// assets/ui/layout.json (screens, pop-ups, panels, wired into UIManager and
// ViewController), the start-up loader with its song and preview players, a real HTTP
// client, a reachability report pinned online or offline, and the settings.
class FlowScene {
  public:
    struct Options {
        GameplaySceneOptions gameplay;
        bool online = true;
        // Content base for relative links (a loopback server's URL in the HTTP tests).
        std::string contentBase;
    };

    FlowScene(Options options, const std::string& storeName);
    ~FlowScene();
    FlowScene(const FlowScene&) = delete;
    FlowScene& operator=(const FlowScene&) = delete;

    // A catalogue record whose silent clip comes with the game.
    static NewLevelData PackedLevel(std::string name, double clipSeconds, float noteTime,
                                    std::vector<NewDiskData> disks);

    Engine& engine() { return game.engine; }
    HeadlessBackend& backend() { return game.backend; }
    PlayerPrefs& prefs() { return game.prefs; }
    void RunFrames(int count) { game.backend.RunFrames(count); }
    // Runs frames until the screen is shown (at most maxFrames); whether it was.
    bool RunUntilShown(Screen screen, int maxFrames = 600);
    bool IsShown(Screen screen) const;
    bool PopUpShown(PopUp popUp) const;
    // Clicks a button of the layout by its path below the canvas, through the pointer.
    UiClickResult Click(std::string_view path);
    GameObject* Find(std::string_view path) const { return layout.Find(path); }
    template <class T>
    T* Get(std::string_view path) const {
        GameObject* object = Find(path);
        return object ? object->GetComponent<T>() : nullptr;
    }

    GameplayScene game;
    Settings settings;
    Reachability reachability;
    HttpClient http;
    Loader* loader = nullptr;
    AudioSource* preview = nullptr;
    UiLayout layout;
};

// Builds a FlowScene for each test, named after it (its store file too).
class FlowFixture : public ::testing::Test {
  protected:
    std::unique_ptr<FlowScene> flow;

    void TearDown() override { flow.reset(); }
    FlowScene& Build(FlowScene::Options options);
    // One packed song "Song" of the given length with a few disks.
    FlowScene& BuildWithPackedSong(double clipSeconds = 10.0, bool online = true);
};

}  // namespace orbitune::testing
