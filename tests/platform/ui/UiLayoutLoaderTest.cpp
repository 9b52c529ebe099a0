/*
 * Feeds small JSON documents to a `UiLayoutLoader` over a new engine's scene and checks what comes
 * back. A good document must give a tree whose objects carry the described components, with
 * references and button actions already connected. A bad one must give no root, one exact error
 * and, where the scene is searched, no object left in it. `LoaderScene` registers the one
 * component type and the one action these documents may use, so other names serve as the unknown
 * ones.
 */
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"

#include <gtest/gtest.h>

#include <string>

namespace orbitune::testing {
namespace {

// A component of a made-up program, to show the loader needs nothing of the game.
class Badge : public Component {
  public:
    Text* label = nullptr;
    std::string caption;
};

// `loader` is built from `engine.scene()`, so `engine` has to be declared before it; members are
// destroyed in reverse, which ends the loader first.
struct LoaderScene {
    Engine engine;
    UiLayoutLoader loader{engine.scene()};
    int clicks = 0;

    LoaderScene() {
        // Runs for a `"type": "Badge"` entry, with `ctx` reading that entry's own keys. `label`
        // holds an object's name, here the child "Label", and is turned into that child's `Text`.
        loader.RegisterComponent<Badge>("Badge", [](Badge& badge, UiLayoutLoader::Context& ctx) {
            badge.label = ctx.ComponentAt<Text>("label");
            badge.caption = ctx.String("caption");
        });
        // The action captures `this`, so a `LoaderScene` must stay where it was constructed while
        // its buttons can be clicked.
        loader.RegisterAction("Count", [this] { ++clicks; });
    }
    // The body runs before members are destroyed, so the engine shuts down while the loader still
    // exists.
    ~LoaderScene() { engine.Shutdown(); }
};

constexpr const char* kDocument = R"({
  "sprites": {"dot": {}},
  "root": {"name": "Canvas", "children": [
    {"name": "Panel", "rect": {"anchor": "stretch"}, "image": {"sprite": "dot"},
     "button": {"onClick": "Count"},
     "components": [{"type": "Badge", "label": "Label", "caption": "Hello"}],
     "children": [{"name": "Label", "text": {"text": "Hi", "fontSize": 40, "minFontSize": 28}}]}
  ]}
})";

TEST(UiLayoutLoader, BuildsControlsAndRegisteredComponentsOfAnyProgram) {
    LoaderScene s;
    UiTree tree = s.loader.Load(kDocument, "test.json");
    ASSERT_TRUE(tree.ok()) << tree.errors.front();
    ASSERT_NE(tree.canvas, nullptr);
    EXPECT_TRUE(tree.root->activeSelf());
    GameObject& panel = tree.root->transform().Find("Panel")->gameObject();
    auto* badge = panel.GetComponent<Badge>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->caption, "Hello");
    ASSERT_NE(badge->label, nullptr);
    EXPECT_EQ(badge->label->text, "Hi");
    EXPECT_EQ(badge->label->minFontSize, 28.0f);
    // Invoked directly, with no pointer or frame involved: only the "Count" lookup made during
    // loading can take `clicks` from 0 to 1.
    panel.GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(s.clicks, 1);
}

// The game's own keys are not the loader's: a document naming them is refused whole.
TEST(UiLayoutLoader, RefusesWhatNoOneRegisteredAndLeavesNothingBehind) {
    struct Case {
        const char* what;
        std::string document;
        std::string error;
    };
    // Leaves the children array, the Canvas and the document open; each case closes them with
    // `]}}`.
    const std::string root = R"("root": {"name": "Canvas", "children": [)";
    const Case cases[] = {
        {"game key", "{\"bindings\": {}, " + root + "]}}", "unknown key \"bindings\""},
        {"component", "{" + root + R"({"name": "A", "components": [{"type": "UIPanel"}]}]}})",
         "A: unknown component type \"UIPanel\""},
        {"action", "{" + root + R"({"name": "B", "button": {"onClick": "OnPlay_Button"}}]}})",
         "B: button.onClick names an unknown action \"OnPlay_Button\""},
        {"fit floor", "{" + root + R"({"name": "C", "text": {"minFontSize": 0}}]}})",
         "C: text.minFontSize must be a positive number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene per case, so the search for "Canvas" below can't find an object from an
        // earlier document.
        LoaderScene s;
        LogCapture log;
        UiTree tree = s.loader.Load(c.document, "test.json");
        EXPECT_FALSE(tree.ok());
        EXPECT_EQ(tree.root, nullptr);
        // Must stop the test on a mismatch, since `front()` on an empty vector is undefined.
        ASSERT_EQ(tree.errors.size(), 1u);
        EXPECT_EQ(tree.errors.front(), c.error);
        EXPECT_TRUE(log.Contains("UI layout test.json: " + c.error));
        EXPECT_EQ(s.engine.scene().Find("Canvas"), nullptr);
    }
}

// A layer of an exported picture: its sprite, tint and place in the stack, checked like
// an image.
TEST(UiLayoutLoader, ReadsSpriteRenderersAndRefusesBrokenOnes) {
    const std::string head = R"({"sprites": {"dot": {}}, "root": {"name": "Canvas", "children": [)";
    {
        LoaderScene s;
        UiTree tree = s.loader.Load(
            head + R"({"name": "L", "spriteRenderer": {"sprite": "dot", "color": "#FF000080",
                       "sortingOrder": -2}}]}})",
            "test.json");
        ASSERT_TRUE(tree.ok()) << tree.errors.front();
        auto* layer = tree.root->transform().Find("L")->gameObject().GetComponent<SpriteRenderer>();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->sprite, "dot");
        EXPECT_EQ(layer->color, Color::FromHex("#FF000080"));
        EXPECT_EQ(layer->sortingOrder, -2);
    }
    // Each pair is the `spriteRenderer` value and its error without the "L: " prefix, which the
    // comparison adds.
    const std::pair<std::string, std::string> refused[] = {
        {R"({"sprite": "nope"})", "spriteRenderer.sprite \"nope\" is not a sprite of the layout"},
        {R"({"sortingOrder": 1})", "spriteRenderer.sprite (missing) is not a sprite of the layout"},
        {R"({"sprite": "dot", "sortingOrder": 1.5})",
         "spriteRenderer.sortingOrder must be a whole number"},
        {R"({"sprite": "dot", "color": "red"})",
         "spriteRenderer.color \"red\" must be \"#RRGGBB\" or \"#RRGGBBAA\""},
        {R"({"sprite": "dot", "order": 1})", "spriteRenderer.unknown key \"order\""},
    };
    for (const auto& [entry, error] : refused) {
        SCOPED_TRACE(entry);
        LoaderScene s;
        UiTree tree = s.loader.Load(head + R"({"name": "L", "spriteRenderer": )" + entry + "}]}}",
                                    "test.json");
        EXPECT_EQ(tree.root, nullptr);
        // Comparing the whole vector also proves that no second error was reported.
        EXPECT_EQ(tree.errors, std::vector<std::string>{"L: " + error});
    }
}

}  // namespace
}  // namespace orbitune::testing
