#include "platform/ui/UiFocusFinder.h"
#include "platform/ui/UiLayer.h"

#include "platform/Input.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

UiRect Box(float x, float y, float w, float h) {
    return {{x - w / 2, y - h / 2}, {w, h}};
}

// Where the focus goes from each button of a play-screen-like page: a big button in the
// middle, a row of three below it, one small button at the top left.
TEST(UiFocusFinder, TheFocusGoesToTheNearestButtonThatWay) {
    const std::vector<UiRect> page = {
        Box(540, 900, 400, 400),   // 0 play
        Box(240, 250, 230, 230),   // 1 music
        Box(540, 230, 170, 170),   // 2 settings
        Box(840, 250, 230, 230),   // 3 skins
        Box(200, 1800, 300, 110),  // 4 free diamonds
    };
    struct Case {
        int from;
        glm::ivec2 direction;
        int to;
    };
    const Case cases[] = {
        {0, {0, -1}, 2},  // down from play: the button straight below, not the nearer corner
        {2, {0, 1}, 0},  {1, {1, 0}, 2},   {2, {1, 0}, 3},
        {3, {-1, 0}, 2}, {1, {-1, 0}, -1},  // nothing further left
        {0, {0, 1}, 4},                     // up: off to the side, but the only one that way
        {4, {0, -1}, 0}, {1, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiFocusFinder::InDirection(page, page[static_cast<size_t>(c.from)], c.direction),
                  c.to)
            << "from " << c.from << " going " << c.direction.x << "," << c.direction.y;
    }
    // Tab: rows from the top, each from the left; a row's centres lie within half a height.
    EXPECT_EQ(UiFocusFinder::ReadingOrder(page), (std::vector<int>{4, 0, 1, 2, 3}));
}

// A screen with three buttons in a row and a pop-up with two, each a layer of its own.
struct TwoLayers {
    UiTestScene ui;
    std::map<std::string, int> clicks;
    std::map<std::string, Button*> buttons;
    GameObject* screen = nullptr;
    GameObject* popUp = nullptr;
    UiLayer* screenLayer = nullptr;
    UiLayer* popUpLayer = nullptr;
    int screenBacks = 0;

    TwoLayers() {
        screen = &ui.Element("Screen", {540, 960}, {1080, 1920})->gameObject();
        screenLayer = screen->AddComponent<UiLayer>();
        for (const auto& [name, x] :
             {std::pair{"Left", 240.0f}, {"Middle", 540.0f}, {"Right", 840.0f}}) {
            buttons[name] = ui.AddButton(name, {x, 600}, {200, 120}, clicks[name], screen);
        }
        screenLayer->defaultFocus = buttons["Middle"];
        screenLayer->onBack = [this] { ++screenBacks; };
        popUp = &ui.Element("PopUp", {540, 960}, {1080, 1920})->gameObject();
        popUpLayer = popUp->AddComponent<UiLayer>();
        buttons["Ok"] = ui.AddButton("Ok", {340, 1000}, {300, 120}, clicks["Ok"], popUp);
        buttons["Close"] = ui.AddButton("Close", {740, 1000}, {300, 120}, clicks["Close"], popUp);
        popUpLayer->backButton = buttons["Close"];
        buttons["Close"]->onClick.AddListener([this] { popUp->SetActive(false); });
        popUp->SetActive(false);
        WaitOutTheGuard();
    }
    // Pressed on one frame, up on the next.
    void Key(KeyCode key) {
        ui.backend.TapKey(key);
        ui.backend.RunFrames(2);
    }
    void Pad(PadButton button) {
        ui.backend.TapPadButton(button);
        ui.backend.RunFrames(2);
    }
    void WaitOutTheGuard() { ui.backend.RunFrames(20); }
    Button* focused() { return ui.input->focused(); }
};

TEST(UiFocus, KeysAndAControllerMoveTheFocusPressAndGoBackOnTheTopLayerOnly) {
    TwoLayers t;
    EXPECT_EQ(t.ui.input->topLayer(), t.screenLayer);
    EXPECT_EQ(t.focused(), t.buttons["Middle"]);
    EXPECT_FALSE(t.ui.input->focusShown()) << "no frame before a key is used";

    // The first arrow shows where the focus is; the next ones move it.
    t.Key(KeyCode::RightArrow);
    EXPECT_TRUE(t.ui.input->focusShown());
    EXPECT_EQ(t.focused(), t.buttons["Middle"]);
    t.Key(KeyCode::RightArrow);
    EXPECT_EQ(t.focused(), t.buttons["Right"]);
    t.Pad(PadButton::DpadLeft);
    t.Pad(PadButton::DpadLeft);
    EXPECT_EQ(t.focused(), t.buttons["Left"]);
    t.ui.engine.input().SetPadAxis(PadAxis::LeftX, 0.9f);
    t.ui.backend.RunFrame();
    t.ui.engine.input().SetPadAxis(PadAxis::LeftX, 0.0f);
    t.ui.backend.RunFrame();
    EXPECT_EQ(t.focused(), t.buttons["Middle"]) << "the stick pushed right";

    t.Key(KeyCode::Return);
    t.Key(KeyCode::Space);
    t.Pad(PadButton::A);
    EXPECT_EQ(t.clicks["Middle"], 3);
    // Alt+Enter is the full-screen key, not a press.
    t.ui.engine.input().SetKey(KeyCode::Alt, true);
    t.Key(KeyCode::Return);
    t.ui.engine.input().SetKey(KeyCode::Alt, false);
    EXPECT_EQ(t.clicks["Middle"], 3);

    t.Key(KeyCode::Escape);
    t.Pad(PadButton::B);
    EXPECT_EQ(t.screenBacks, 2);

    // The pop-up comes on top: the screen's buttons take no key, its back is the pop-up's.
    t.popUp->SetActive(true);
    t.WaitOutTheGuard();
    EXPECT_EQ(t.ui.input->topLayer(), t.popUpLayer);
    EXPECT_EQ(t.focused(), t.buttons["Ok"]) << "its first button in reading order";
    t.Key(KeyCode::Return);
    EXPECT_EQ(t.clicks["Ok"], 1);
    EXPECT_EQ(t.clicks["Middle"], 3);
    t.Key(KeyCode::Backspace);
    EXPECT_EQ(t.clicks["Close"], 1) << "the pop-up's back button";
    EXPECT_FALSE(t.popUp->activeSelf());
    EXPECT_EQ(t.screenBacks, 2);

    // Back on the screen, the focus is where it was.
    t.ui.backend.RunFrame();
    EXPECT_EQ(t.focused(), t.buttons["Middle"]);
}

TEST(UiFocus, TabStepsInReadingOrderAndAHeldArrowRepeats) {
    TwoLayers t;
    t.Key(KeyCode::Tab);  // shows the focus
    EXPECT_EQ(t.focused(), t.buttons["Middle"]);
    t.Key(KeyCode::Tab);
    EXPECT_EQ(t.focused(), t.buttons["Right"]);
    t.Key(KeyCode::Tab);
    EXPECT_EQ(t.focused(), t.buttons["Left"]) << "round to the first";
    t.ui.engine.input().SetKey(KeyCode::Shift, true);
    t.Key(KeyCode::Tab);
    t.ui.engine.input().SetKey(KeyCode::Shift, false);
    EXPECT_EQ(t.focused(), t.buttons["Right"]);

    // Held: one step at once, the next after 0.4 s.
    t.ui.engine.input().SetKey(KeyCode::LeftArrow, true);
    t.ui.backend.RunFrame();
    EXPECT_EQ(t.focused(), t.buttons["Middle"]);
    t.ui.backend.RunFrames(20);
    EXPECT_EQ(t.focused(), t.buttons["Middle"]);
    t.ui.backend.RunFrames(10);
    EXPECT_EQ(t.focused(), t.buttons["Left"]);
    t.ui.engine.input().SetKey(KeyCode::LeftArrow, false);
}

// The frame around the focused button: drawn after a key, gone after a pointer press,
// lying just outside the button, and on a canvas over all the others.
TEST(UiFocus, TheFocusFrameSurroundsTheButtonUntilThePointerIsUsed) {
    TwoLayers t;
    t.Key(KeyCode::DownArrow);
    t.ui.backend.RunFrame();
    GameObject* frame = t.ui.input->focusFrame();
    ASSERT_TRUE(frame->activeInHierarchy());
    const UiRect button =
        t.buttons["Middle"]->gameObject().GetComponent<RectTransform>()->CanvasRect();
    for (int i = 0; i < frame->transform().childCount(); ++i) {
        const UiRect bar = frame->transform()
                               .GetChild(i)
                               ->gameObject()
                               .GetComponent<RectTransform>()
                               ->CanvasRect();
        const bool outside = bar.max().x <= button.min.x || bar.min.x >= button.max().x ||
                             bar.max().y <= button.min.y || bar.min.y >= button.max().y;
        EXPECT_TRUE(outside) << "bar " << i << " covers the button";
        EXPECT_LT(glm::distance(bar.center(), button.center()), 200.0f);
    }
    EXPECT_GT(frame->GetComponent<Canvas>()->sortingOrder, 10000);

    t.ui.Tap({100, 100});
    t.ui.backend.RunFrame();
    EXPECT_FALSE(frame->activeInHierarchy());
    EXPECT_EQ(t.clicks["Middle"], 0);
}

// A layer that has just come on top takes no press for 0.3 s, by pointer or by key: the
// tap meant for the layer that was there does not land on the new one.
TEST(UiFocus, ALayerJustComeOnTopTakesNoPressForAMoment) {
    TwoLayers t;
    t.popUp->SetActive(true);
    t.ui.backend.RunFrame();
    t.ui.Tap({340, 1000});
    t.Key(KeyCode::Return);
    EXPECT_EQ(t.clicks["Ok"], 0);
    t.ui.backend.RunFrames(15);  // 0.3 s of real time since it came
    EXPECT_TRUE(t.ui.input->TakesPresses());
    t.ui.Tap({340, 1000});
    EXPECT_EQ(t.clicks["Ok"], 1);
    t.Key(KeyCode::Return);
    EXPECT_EQ(t.clicks["Ok"], 2);
}

// A list that scrolls: the wheel moves it, and the focus walking down its rows brings each
// into view; a focused button that goes leaves the focus on the nearest one.
TEST(UiFocus, TheWheelScrollsAListAndTheFocusScrollsItsRowsIntoView) {
    UiTestScene ui;
    GameObject* screen = &ui.Element("Screen", {540, 960}, {1080, 1920})->gameObject();
    screen->AddComponent<UiLayer>();
    RectTransform* view = ui.Element("List", {540, 960}, {800, 600}, screen);
    view->gameObject().AddComponent<RectMask2D>();
    auto* list = view->gameObject().AddComponent<ScrollRect>();
    RectTransform* content = ui.Element("Content", {0, 0}, {800, 2000}, &view->gameObject());
    content->anchorMin = content->anchorMax = content->pivot = {0.5f, 1.0f};
    content->anchoredPosition = {0, 0};
    list->content = content;
    std::vector<int> clicks(10, 0);
    std::vector<Button*> rows;
    for (int i = 0; i < 10; ++i) {
        Button* row =
            ui.AddButton("Row" + std::to_string(i), {400, 2000 - 100 - 200 * i}, {700, 160},
                         clicks[static_cast<size_t>(i)], &content->gameObject());
        rows.push_back(row);
    }
    ui.backend.RunFrames(20);
    ui.backend.PointerMove(ui.Viewport({540, 960}));
    ui.engine.input().AddScroll({0.0f, -2.0f});  // two notches toward the player
    ui.backend.RunFrame();
    EXPECT_NEAR(content->anchoredPosition.y, 2.0f * ui.input->wheelStep, 1e-3f);
    ui.engine.input().AddScroll({0.0f, 10.0f});
    ui.backend.RunFrame();
    EXPECT_NEAR(content->anchoredPosition.y, 0.0f, 1e-3f) << "stops at the top";

    ui.input->Focus(rows[0]);
    for (int i = 1; i < 10; ++i) {
        ui.backend.TapKey(KeyCode::DownArrow);
        ui.backend.RunFrames(2);
        ASSERT_EQ(ui.input->focused(), rows[static_cast<size_t>(i)]);
        const UiRect shown = view->CanvasRect();
        const UiRect row =
            rows[static_cast<size_t>(i)]->gameObject().GetComponent<RectTransform>()->CanvasRect();
        EXPECT_GE(row.min.y, shown.min.y - 1e-3f) << "row " << i;
        EXPECT_LE(row.max().y, shown.max().y + 1e-3f) << "row " << i;
    }
    rows[9]->gameObject().SetActive(false);
    ui.backend.RunFrame();
    EXPECT_EQ(ui.input->focused(), rows[8]);
}

}  // namespace
}  // namespace orbitune::testing
