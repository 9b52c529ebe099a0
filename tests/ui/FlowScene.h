#pragma once

#include "content/Loader.h"
#include "platform/Settings.h"
#include "platform/io/HttpClient.h"
#include "platform/io/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiClick.h"
#include "platform/ui/UiInput.h"
#include "support/GameplayFixture.h"
#include "ui/UiLayout.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace orbitune::testing {

// The gameplay test scene as a player meets it: the start-up loader brings the current
// song to the play screen, and the tests press the buttons of the screens and pop-ups
// built from assets/ui/layout.json.
class FlowScene {
  public:
    // The start-up load is always on.
    using Options = GameplaySceneOptions;

    FlowScene(Options options, const std::string& storeName);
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
    // Frames with a little real time each, for work on other threads (downloads, decodes),
    // until `condition` holds or `limit` has passed; whether it held.
    bool RunUntilDone(const std::function<bool()>& condition,
                      std::chrono::seconds limit = std::chrono::seconds(120));
    bool IsShown(Screen screen) const;
    bool PopUpShown(PopUp popUp) const;
    // A first launch offers a free ball half a second after the play screen shows: waits
    // for it and declines it.
    void CloseFreeBallOffer();
    // Clicks a button of the layout by its path below the canvas, through the pointer.
    UiClickResult Click(std::string_view path);
    GameObject* Find(std::string_view path) const { return layout.Find(path); }
    template <class T>
    T* Get(std::string_view path) const {
        GameObject* object = Find(path);
        return object ? object->GetComponent<T>() : nullptr;
    }

    GameplayScene game;
    Reachability& reachability;
    Loader* loader = nullptr;
    AudioSource* preview = nullptr;
    const UiLayout& layout;
};

// Builds a FlowScene for each test, named after it (its store file too).
class FlowFixture : public ::testing::Test {
  protected:
    std::unique_ptr<FlowScene> flow;

    void TearDown() override { flow.reset(); }
    FlowScene& Build(FlowScene::Options options);
    // One packed song "Song" of the given length with a few disks.
    FlowScene& BuildWithPackedSong(double clipSeconds = 10.0, bool online = true);
    static FlowScene::Options PackedSong(double clipSeconds = 10.0, bool online = true);
    // A restart: a new game on the store the current one leaves.
    FlowScene& Relaunch(FlowScene::Options options);
};

}  // namespace orbitune::testing
