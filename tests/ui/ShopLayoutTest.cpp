#include "content/SongsDataUpdater.h"
#include "gameplay/SongManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiInput.h"
#include "support/ShopScene.h"
#include "ui/BallShopItem.h"
#include "ui/BallShopScreenController.h"
#include "ui/SongShop_Button.h"
#include "ui/SongsShop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* SongList = "SongsShopScreen/Content/SongList";
constexpr const char* BallScreen = "BallShopScreen/Content";
constexpr int BundledSongs = 5;

bool Inside(const UiRect& inner, const UiRect& outer) {
    constexpr float Slack = 0.5f;
    return inner.min.x >= outer.min.x - Slack && inner.min.y >= outer.min.y - Slack &&
           inner.max().x <= outer.max().x + Slack && inner.max().y <= outer.max().y + Slack;
}

bool IsWithin(const GameObject* object, const GameObject& ancestor) {
    for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (&t->gameObject() == &ancestor) {
            return true;
        }
    }
    return false;
}

// The shops as a player meets them, on phone screens of both ratio classes, with the
// interface's own hit test deciding what a tap reaches.
class ShopLayoutTest : public ShopScene, public ::testing::WithParamInterface<glm::ivec2> {
  protected:
    void SetUp() override {
        ShopScene::SetUp();
        screenSize = GetParam();
    }

    // Songs of the player's own, kept from an earlier launch (a bundled level under new
    // names), so they join the list after the bundled ones.
    void KeepPlayerSongs(const std::vector<std::string>& names) {
        const fs::path folder = dataDir / "songs";
        fs::create_directories(folder);
        nlohmann::json level;
        std::ifstream(fs::path(ORBITUNE_SOURCE_DIR) / "assets/levels/ion-drift.json") >> level;
        nlohmann::json list = {{"songs", nlohmann::json::array()}};
        // As the library keeps them: the MP3 in the folder, named by its file name.
        fs::copy_file(fs::path(ORBITUNE_SOURCE_DIR) / "assets/content/songs/ion-drift.mp3",
                      folder / "ion-drift.mp3", fs::copy_options::overwrite_existing);
        level["Audio_Link"] = "ion-drift.mp3";
        level["Clip_Link"] = "ion-drift.mp3";
        for (size_t i = 0; i < names.size(); ++i) {
            level["Name"] = names[i];
            level["Artist_Name"] = "Your music";
            level["Cost"] = 0;
            // A player's song names its sound by a file in its own folder.
            const std::string sound = "mine-" + std::to_string(i) + ".mp3";
            fs::copy_file(fs::path(ORBITUNE_SOURCE_DIR) / "assets/content/songs/ion-drift.mp3",
                          folder / sound, fs::copy_options::overwrite_existing);
            level["Audio_Link"] = sound;
            level["Clip_Link"] = sound;
            const std::string file = "mine-" + std::to_string(i) + ".json";
            std::ofstream(folder / file) << level.dump();
            list["songs"].push_back(file);
        }
        std::ofstream(folder / "library.json") << list.dump();
    }

    GameObject& Object(const char* path) const { return *Find(path); }

    // Every shown button of `screen`: its rectangle lies on the screen wherever it is not
    // scrolled out of its list, and the topmost element at its centre is the button or a
    // part of it. Returns the buttons found fully shown.
    std::vector<Button*> ExpectShownButtonsReachable(const GameObject& screen,
                                                     const std::string& where) {
        std::vector<Button*> shown;
        const Scene& s = engine->scene();
        UiInput::ForEachTarget(s, [&](const UiTarget& target) {
            auto* button = target.object->GetComponent<Button>();
            if (!button || !IsWithin(target.object, screen)) {
                return;
            }
            const glm::vec2 centre = target.rect.center();
            if (!target.clip.Contains(centre)) {
                return;  // scrolled out of its list's view
            }
            const UiRect onScreen{{0.0f, 0.0f}, target.canvas->size()};
            const std::string name = target.object->transform().parent()->gameObject().name + "/" +
                                     target.object->name + " " + where;
            EXPECT_TRUE(Inside(target.rect, onScreen)) << name << " leaves the screen";
            GameObject* top = UiInput::RaycastTop(s, target.canvas->CanvasToViewport(centre));
            EXPECT_TRUE(IsWithin(top, *target.object))
                << name << " is covered at its centre by " << (top ? top->name : "nothing");
            if (Inside(target.rect, target.clip)) {
                shown.push_back(button);
            }
        });
        return shown;
    }

    ScrollRect& List() const { return *Find(SongList)->GetComponent<ScrollRect>(); }
    SongsShop& SongShop() const { return *Find(SongList)->GetComponent<SongsShop>(); }

    // Scrolls the list so that row i's top meets the viewport's top, as far as it goes.
    void ScrollToRow(int i) {
        ScrollRect& list = List();
        list.StopMovement();
        const auto& row = SongShop().PanelAt(i)->gameObject().GetComponent<RectTransform>();
        list.content->anchoredPosition.y = -row->anchoredPosition.y;
        list.ClampContent();
        backend->RunFrame();
    }

    void ExpectEverySongRowReachable(const std::string& where) {
        GameObject& screen = Object("SongsShopScreen");
        // At every scroll position, nothing is covered.
        for (int step = 0; step <= 10; ++step) {
            List().StopMovement();
            List().SetVerticalNormalizedPosition(1.0f - static_cast<float>(step) / 10.0f);
            backend->RunFrame();
            ExpectShownButtonsReachable(screen, where + " at scroll step " + std::to_string(step));
        }
        // Each row can be brought fully into view, and then a press at each of its shown
        // buttons goes to that button.
        for (int i = 0; i < SongShop().panelCount(); ++i) {
            ScrollToRow(i);
            const std::string at = where + ", row " + std::to_string(i);
            const std::vector<Button*> shown = ExpectShownButtonsReachable(screen, at);
            GameObject& panel = SongShop().PanelAt(i)->gameObject();
            int rowButtons = 0;
            for (int child : {2, 3, 5}) {
                GameObject& part = panel.transform().GetChild(child)->gameObject();
                if (part.activeSelf()) {
                    ++rowButtons;
                    EXPECT_NE(std::find(shown.begin(), shown.end(), part.GetComponent<Button>()),
                              shown.end())
                        << part.name << " not fully shown, " << at;
                }
            }
            EXPECT_GE(rowButtons, 1) << at;
            // The preview: a real tap there starts this row's preview.
            SongShop_Button& row = *SongShop().PanelAt(i);
            if (row.isclipPlaying) {
                ASSERT_TRUE(Click(&row.clipPlayButton->gameObject())) << at;
            }
            ASSERT_TRUE(Click(&row.clipPlayButton->gameObject())) << at;
            EXPECT_TRUE(row.isclipPlaying) << at;
            EXPECT_EQ(SongManager::Instance->clipIndex, i) << at;
        }
    }
};

TEST_P(ShopLayoutTest, EverySongRowIsReachableWithTheBundledAndThePlayersOwnSongs) {
    for (const int own : {0, 2, 9}) {
        const std::string where = std::to_string(own) + " songs of the player's";
        SCOPED_TRACE(where);
        std::vector<std::string> names;
        for (int i = 0; i < own; ++i) {
            names.push_back(i == 1 ? "A Song Of My Own With A Rather Long Name (Live)"
                                   : "Mine " + std::to_string(i));
        }
        fs::remove_all(dataDir);
        KeepPlayerSongs(names);
        Launch(false);
        ASSERT_EQ(scene->catalogue->allLevelData.size(), static_cast<size_t>(BundledSongs + own));
        ASSERT_TRUE(Click("PlayScreen/Content/Music_Button"));
        backend->RunFrames(3);
        ASSERT_EQ(SongShop().panelCount(), BundledSongs + own);
        ExpectEverySongRowReachable(where);
        // The button for the player's own songs stays on screen and reachable.
        const std::vector<Button*> shown =
            ExpectShownButtonsReachable(Object("SongsShopScreen"), where);
        Button* addSong = Find("SongsShopScreen/Content/AddSong_Button")->GetComponent<Button>();
        EXPECT_NE(std::find(shown.begin(), shown.end(), addSong), shown.end());
    }
}

TEST_P(ShopLayoutTest, EveryBallShopButtonIsReachableForEverySelection) {
    Launch();
    ASSERT_TRUE(Click("PlayScreen/Content/Skins_Button"));
    backend->RunFrames(2);
    GameObject& screen = Object("BallShopScreen");
    auto* controller = screen.GetComponent<BallShopScreenController>();
    for (size_t k = 0; k < controller->allItems.size(); ++k) {
        const std::string where = "with ball " + std::to_string(k) + " selected";
        ASSERT_TRUE(Click(&controller->allItems[k]->gameObject())) << where;
        backend->RunFrames(2);
        const std::vector<Button*> shown = ExpectShownButtonsReachable(screen, where);
        // The owned ball offers use, the others unlock: whichever shows can be pressed.
        int offered = 0;
        for (const char* name : {"/Use_Button", "/UnlockUsingVideo_Button"}) {
            GameObject* button = Find(std::string(BallScreen) + name);
            if (button->activeInHierarchy()) {
                ++offered;
                EXPECT_NE(std::find(shown.begin(), shown.end(), button->GetComponent<Button>()),
                          shown.end())
                    << name << " " << where;
            }
        }
        EXPECT_EQ(offered, 1) << where;
    }
    // The diamond list over the screen: its entries and its close button.
    ASSERT_TRUE(Click(std::string(BallScreen) + "/Diamonds_Button"));
    backend->RunFrames(2);
    GameObject& sheet = *Find(std::string(BallScreen) + "/DiamondShop");
    ASSERT_TRUE(sheet.activeInHierarchy());
    const std::vector<Button*> shown = ExpectShownButtonsReachable(sheet, "on the diamond list");
    EXPECT_GE(shown.size(), 1u + 2u * controller->allItems.size());
}

INSTANTIATE_TEST_SUITE_P(PhoneScreens, ShopLayoutTest,
                         ::testing::Values(glm::ivec2(540, 960), glm::ivec2(540, 1200)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                             return std::to_string(info.param.x) + "x" +
                                    std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace orbitune::testing
