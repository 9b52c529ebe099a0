/*
 * Builds the game's real layout.json and altered copies of it, and checks both what a good build
 * wires up and what a refused one leaves behind. Each test starts from a fresh engine scene
 * holding the three components that receive references. Broken documents are made by parsing the
 * real file, editing the copy through a path lookup and handing it back to the builder as text.
 * Results are then read from the returned layout, from the managers' own fields and from a log
 * capture created before the build. Many checks depend on node names and counts in layout.json, so
 * the file and these tests change together.
 */
#include "content/Loader.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"
#include "ui/UIManager.h"
#include "ui/UiLayoutBuilder.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace orbitune::testing {
namespace {

using nlohmann::json;

// The path starts at the source directory fixed at build time, so the tests do not depend on the
// directory they are run from.
std::string LayoutPath() {
    return std::string(ORBITUNE_SOURCE_DIR) + "/assets/ui/layout.json";
}

// Parses the file afresh on each call, so a test can alter its copy without affecting another. If
// the file cannot be opened the text stays empty and json::parse throws, which fails the test at
// once.
json LayoutDocument() {
    std::ifstream in(LayoutPath());
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

// The node at a path of names below the root ("PlayScreen/Content/Play_Button").
json& NodeAt(json& document, const std::string& path) {
    // The result is a reference into the document, so edits through it change the document itself.
    // Adding or removing siblings of that node may invalidate it, because JSON arrays keep their
    // elements in a vector.
    json* node = &document["root"];
    std::stringstream parts(path);
    std::string name;
    while (std::getline(parts, name, '/')) {
        json* next = nullptr;
        // On a node without children the lookup adds a null member, and looping over null does
        // nothing, so the path ends in the throw below. There is no break: of several children
        // with one name, the last is taken.
        for (json& child : (*node)["children"]) {
            if (child["name"] == name) {
                next = &child;
            }
        }
        // A path that no longer matches layout.json stops the test here, rather than leaving a
        // case that breaks nothing in the document.
        if (!next) {
            throw std::runtime_error("no node " + path);
        }
        node = next;
    }
    return *node;
}

// An engine and the three reference holders the builder fills. The pointers belong to the scene,
// so they are used only while the engine is up and are not deleted here.
struct Managers {
    Engine engine;
    UIManager* ui = nullptr;
    ViewController* view = nullptr;
    Loader* loader = nullptr;

    Managers() {
        GameObject* object = engine.scene().CreateObject("Managers");
        object->SetActive(false);  // only the references are looked at
        ui = object->AddComponent<UIManager>();
        view = object->AddComponent<ViewController>();
        loader = object->AddComponent<Loader>();
    }
    ~Managers() { engine.Shutdown(); }

    // Dumps the document to text because the builder takes text, so edited documents go through
    // the same parsing as a file. The name "layout.json" is what the log lines carry as their
    // source.
    UiLayout Build(const json& document) {
        UiLayoutBuilder builder(engine.scene());
        return builder.Build(document.dump(), "layout.json", {view, ui, loader});
    }
};

// The streamed errors.front() is evaluated only when the assertion fails, so it is not called
// after a good build. The assertion also has to stop the test, since the lines below follow
// pointers from the layout.
TEST(UiLayoutFile, TheGamesLayoutBuildsEveryScreenAndWiresTheManagers) {
    Managers m;
    LogCapture log;
    UiLayoutBuilder builder(m.engine.scene());
    UiLayout layout = builder.BuildFile(LayoutPath(), {m.view, m.ui, m.loader});
    ASSERT_TRUE(layout.ok()) << layout.errors.front();
    // A build can succeed and still log an error, so the log is checked separately from ok().
    for (const LogEntry& entry : log.Entries()) {
        EXPECT_NE(entry.level, LogLevel::Error) << entry.message;
    }
    // These totals describe layout.json as it stands: adding or removing a screen or pop-up there
    // means changing them here.
    EXPECT_EQ(layout.panels.size(), 7u);
    EXPECT_EQ(layout.popUps.size(), 9u);
    // The vectors are compared element by element, so the controller must hold the same objects in
    // the same order as the layout.
    EXPECT_EQ(m.view->allPanels, layout.panels);
    EXPECT_EQ(m.view->allPopUps, layout.popUps);
    EXPECT_TRUE(layout.root->activeSelf());
    EXPECT_EQ(layout.root->tag, "UserCanvas");
    EXPECT_EQ(layout.canvas->referenceResolution, glm::vec2(1080, 1920));
    // Pointers to different component types fit in one array as const void*, so one loop can check
    // them all. A failure does not say which entry was null; count through the list in a debugger
    // to find it.
    const void* references[] = {m.ui->Free_Diamonds_Button,
                                m.ui->Score_Text,
                                m.ui->Diamond_Text,
                                m.ui->GameOver_CountDown_Text,
                                m.ui->gameFinishScreenDiamonds,
                                m.ui->gameFinishScreenScore,
                                m.ui->songsScreenSongNameText,
                                m.ui->healthText,
                                m.ui->GameOver_Circle,
                                m.ui->LevelBar,
                                m.ui->fillerbar,
                                m.ui->star1,
                                m.ui->star2,
                                m.ui->star3,
                                m.ui->star1_filled,
                                m.ui->star2_filled,
                                m.ui->star3_filled,
                                m.ui->Perfect_Image,
                                m.ui->Miss_Image,
                                m.ui->finishParticles,
                                m.loader->Intro_Image};
    for (const void* reference : references) {
        EXPECT_NE(reference, nullptr);
    }
    // Exactly one listener: none would make the button dead, and two would run the action twice
    // for one press.
    EXPECT_EQ(layout.FindButton("PlayScreen/Content/Play_Button")->onClick.ListenerCount(), 1u);
}

TEST(UiLayoutFile, ABrokenFileIsRefusedWithTheReasonAndLeavesNothingBehind) {
    // The error is given without its source prefix, since it is compared with the layout's error
    // list as it stands; the log check adds "UI layout layout.json: " in front.
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* error;
    };
    const Case cases[] = {
        {"a misspelt key", [](json& d) { NodeAt(d, "PlayScreen")["chidren"] = json::array(); },
         "PlayScreen: unknown key \"chidren\""},
        {"a sprite that is not declared",
         [](json& d) {
             NodeAt(d, "PlayScreen/Content/Play_Button")["image"]["sprite"] = "ui/nope";
         },
         "PlayScreen/Content/Play_Button: image.sprite \"ui/nope\" is not a sprite of the layout"},
        {"an unknown click action",
         [](json& d) {
             NodeAt(d, "PlayScreen/Content/Play_Button")["button"]["onClick"] = "UIManager.OnPlay";
         },
         "PlayScreen/Content/Play_Button: button.onClick names an unknown action "
         "\"UIManager.OnPlay\""},
        {"a colour that is not one",
         [](json& d) { NodeAt(d, "SplashScreen/Background")["image"]["color"] = "blue"; },
         "SplashScreen/Background: image.color \"blue\" must be \"#RRGGBB\" or \"#RRGGBBAA\""},
        {"a reference that leads nowhere",
         [](json& d) {
             // Index 1 is the PausePanel entry of the node's components, as the expected message
             // shows. Reordering that list in layout.json would point this edit at another
             // component.
             NodeAt(d, "PausePopUp")["components"][1]["countDownText"] = "Content/Gone";
         },
         "PausePopUp: PausePanel.countDownText \"Content/Gone\" leads nowhere"},
        {"a reference to an object without the component",
         [](json& d) { NodeAt(d, "PausePopUp")["components"][1]["countDownText"] = "Content/Dim"; },
         "PausePopUp: PausePanel.countDownText leads to Dim, which lacks the component"},
        {"a screen carried twice",
         [](json& d) { NodeAt(d, "BallShopScreen")["components"][0]["panelType"] = "PlayScreen"; },
         "the screen PlayScreen must be carried by exactly one panel, not 2"},
        {"a missing pop-up",
         [](json& d) {
             // The pop-up is found by name and not by a fixed index, so the order of the root's
             // children does not matter. The loop stops right after the erase, because the later
             // elements have moved down by one.
             json& children = d["root"]["children"];
             for (size_t i = 0; i < children.size(); ++i) {
                 if (children[i]["name"] == "CheckConnectionPopUp") {
                     children.erase(i);
                     break;
                 }
             }
         },
         "the pop-up CheckConnectionPopUp must be carried by exactly one pop-up, not 0"},
        {"an unknown component",
         [](json& d) {
             // The doubled braces build an object with one key, {"type": "Sparkles"}, and not an
             // array of two strings.
             NodeAt(d, "PlayScreen")["components"].push_back({{"type", "Sparkles"}});
         },
         "PlayScreen: unknown component type \"Sparkles\""},
        {"a binding to the wrong kind of object",
         [](json& d) {
             // The path does lead to a node, so this reaches the check on the node's kind rather
             // than the one for a path that leads nowhere.
             d["bindings"]["UIManager"]["Score_Text"] = "GamePlayScreen/Content/LevelBar";
         },
         "bindings.UIManager.Score_Text: needs a text on LevelBar"},
        {"two siblings of one name",
         [](json& d) {
             // Content already has a child named Title, the one the rectangle case below edits, so
             // this push makes the second.
             NodeAt(d, "PlayScreen/Content")["children"].push_back({{"name", "Title"}});
         },
         "PlayScreen/Content: two children are named \"Title\""},
        {"a layer that no importer shows",
         [](json& d) {
             NodeAt(d, "PlayScreen/Content")["children"].push_back(
                 {{"name", "Layer"}, {"spriteRenderer", {{"sprite", "ui/ring"}}}});
         },
         "PlayScreen/Content/Layer: a spriteRenderer needs a PsdImporter on its node or above, or "
         "it never shows"},
        {"a rectangle number that is text",
         [](json& d) {
             // Becomes the array ["wide", 10]: the count of two is right, so it is the text in
             // first place that must be caught.
             NodeAt(d, "PlayScreen/Content/Title")["rect"]["size"] = {"wide", 10};
         },
         "PlayScreen/Content/Title: rect.size must be two numbers"},
    };
    for (const Case& c : cases) {
        // The trace adds the case's description to a failure inside the loop. New managers for
        // each case keep one case's objects and references out of the next one's checks.
        SCOPED_TRACE(c.what);
        Managers m;
        json document = LayoutDocument();
        c.breakIt(document);
        // Counted after the managers' object exists and before the build, so the later comparison
        // shows that a refused build adds no object that stays.
        const size_t objectsBefore = m.engine.scene().ObjectCount();
        LogCapture log;
        UiLayout layout = m.Build(document);
        EXPECT_FALSE(layout.ok());
        // The message may stand anywhere in the list, because one broken value can lead to further
        // errors. The failure text guards against calling front() on an empty list.
        EXPECT_NE(std::find(layout.errors.begin(), layout.errors.end(), c.error),
                  layout.errors.end())
            << "got: " << (layout.errors.empty() ? "no error" : layout.errors.front());
        EXPECT_TRUE(log.Contains(std::string("UI layout layout.json: ") + c.error));
        EXPECT_EQ(m.engine.scene().ObjectCount(), objectsBefore);
        // A refused build must not half-fill the managers either; one list and one bound field
        // stand for the rest.
        EXPECT_TRUE(m.view->allPanels.empty());
        EXPECT_EQ(m.ui->Score_Text, nullptr);
    }
}

// A designer's exported layer group, written in layer units, as it shows once imported.
TEST(UiLayoutFile, ALayerGroupInTheLayoutShowsAsImagesInLayerOrderAndCanvasUnits) {
    // The layers are written in the opposite order to their sortingOrder, so the result shows that
    // order 0 (Ring) becomes the first child and order 1 (Glow) the second, whatever their order
    // in the file.
    Managers m;
    json document = LayoutDocument();
    NodeAt(document, "SplashScreen/Content")["children"].push_back(json::parse(R"({
      "name": "Emblem", "components": [{"type": "PsdImporter"}], "children": [
        {"name": "Glow", "rect": {"pos": [0, 1], "size": [4, 4]},
         "spriteRenderer": {"sprite": "ui/circle", "sortingOrder": 1}},
        {"name": "Ring", "rect": {"size": [3, 3]},
         "spriteRenderer": {"sprite": "ui/ring", "color": "#FFD700", "sortingOrder": 0}}]})"));
    UiLayout layout = m.Build(document);
    ASSERT_TRUE(layout.ok()) << layout.errors.front();
    m.engine.RunFrame(1.0 / 60.0);

    Transform& emblem = *layout.root->transform().Find("SplashScreen/Content/Emblem");
    ASSERT_EQ(emblem.childCount(), 2);
    GameObject& bottom = emblem.GetChild(0)->gameObject();
    GameObject& top = emblem.GetChild(1)->gameObject();
    EXPECT_EQ(bottom.name, "Ring");
    EXPECT_EQ(top.name, "Glow");
    // The search includes inactive objects, so no layer renderer may remain, not even a hidden
    // one. The images checked below have taken their place.
    EXPECT_TRUE(m.engine.scene().FindObjectsOfType<SpriteRenderer>(true).empty());
    ASSERT_NE(bottom.GetComponent<Image>(), nullptr);
    EXPECT_EQ(bottom.GetComponent<Image>()->sprite, "ui/ring");
    EXPECT_EQ(bottom.GetComponent<Image>()->color, Color::FromHex("#FFD700"));
    // One layer unit is 75 canvas units here: Glow's position (0, 1) becomes (0, 75), and its size
    // of 4 by 4 becomes 300 by 300.
    EXPECT_EQ(top.GetComponent<RectTransform>()->anchoredPosition, glm::vec2(0.0f, 75.0f));
    EXPECT_EQ(top.GetComponent<RectTransform>()->rectSize(), glm::vec2(300.0f, 300.0f));
}

// Each input fails at a different point: valid JSON of the wrong shape, text cut short, a number
// out of range, a value of the wrong type, and a file that is not there.
TEST(UiLayoutFile, TextThatIsNotJsonOrAMissingFileIsRefused) {
    Managers m;
    LogCapture log;
    EXPECT_FALSE(m.Build(json::array()).ok());
    UiLayoutBuilder builder(m.engine.scene());
    UiLayout cut = builder.Build("{\"root\": {\"name\": ", "cut.json", {});
    ASSERT_FALSE(cut.errors.empty());
    // rfind with position 0 tests for a prefix. The rest of the message comes from the JSON parser
    // and is left open.
    EXPECT_EQ(cut.errors.front().rfind("not valid JSON: ", 0), 0u);
    // 1e400 is beyond the largest double, about 1.8e308, so it is the parser that refuses it,
    // before the resolution is looked at.
    UiLayout huge = builder.Build("{\"referenceResolution\": [1e400, 1920]}", "huge.json", {});
    ASSERT_FALSE(huge.errors.empty());
    EXPECT_EQ(huge.errors.front(),
              "not valid JSON: Malformed JSON: number overflow parsing '1e400'");
    // This is valid JSON and gets past the parser. The number where a type name belongs fails only
    // while the layout is being read, hence the other prefix.
    json oddType = LayoutDocument();
    NodeAt(oddType, "PlayScreen")["components"][0]["type"] = 5;
    UiLayout odd = m.Build(oddType);
    ASSERT_FALSE(odd.errors.empty());
    EXPECT_EQ(odd.errors.front().rfind("cannot read the layout: ", 0), 0u) << odd.errors.front();
    UiLayout missing = builder.BuildFile("/nonexistent/layout.json", {});
    EXPECT_EQ(missing.errors, std::vector<std::string>{"cannot read the layout file"});
    EXPECT_TRUE(log.Contains("UI layout /nonexistent/layout.json: cannot read the layout file"));
}

}  // namespace
}  // namespace orbitune::testing
