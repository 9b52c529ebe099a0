/*
 * Places elements, presses and drags a simulated pointer and runs frames on a headless canvas,
 * then compares rectangles, click counts and scroll offsets with figures worked out by hand. Tests
 * build their own scene, so nothing carries over between them. Positions are canvas units with y
 * growing upwards, and rectangles are compared as lower left corner and size. A pointer call runs
 * a frame before it returns, so results can be read straight after it. Layout groups are rebuilt
 * or arranged explicitly before the rectangles of their children are read.
 */
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiClick.h"
#include "platform/ui/UiTestScene.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace orbitune::testing {
namespace {

// The small tolerance absorbs rounding from anchor and scale arithmetic. EXPECT rather than ASSERT
// lets all four numbers be reported. A failure points at this helper, so callers that loop over
// cases add a SCOPED_TRACE to name the case.
void ExpectRect(const UiRect& rect, glm::vec2 min, glm::vec2 size) {
    EXPECT_NEAR(rect.min.x, min.x, 1e-3f);
    EXPECT_NEAR(rect.min.y, min.y, 1e-3f);
    EXPECT_NEAR(rect.size.x, size.x, 1e-3f);
    EXPECT_NEAR(rect.size.y, size.y, 1e-3f);
}

// An element's size is the parent's size times the anchor span, plus its own size value. Its pivot
// sits at the anchor point plus the position. With the anchors together the span is zero and the
// size value is the whole size; with them apart a negative size value leaves margins.
TEST(UiRectTransform, AnchorsPivotAndSizePlaceTheElementInItsParent) {
    UiTestScene ui;
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        glm::vec2 expectedMin, expectedSize;
    };
    // Two cases traced in the 1080 x 1920 parent. Hung from the top, the anchor is at (540, 1920)
    // and the position puts the pivot at (540, 1870); with the pivot at the top middle of a 400 x
    // 100 element, the lower left corner is (540 - 200, 1870 - 100) = (340, 1770). Stretched, the
    // size is 1080 - 100 by 1920 - 200, and the centred pivot shares the difference equally,
    // giving margins of 50 and 100.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {440, 910},
         {200, 100}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-100, -200},
         {50, 100},
         {980, 1720}},
        {"hung from the top edge",
         {0.5f, 1},
         {0.5f, 1},
         {0.5f, 1},
         {0, -50},
         {400, 100},
         {340, 1770},
         {400, 100}},
        {"a strip along the bottom",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 20},
         {0, 150},
         {0, 20},
         {1080, 150}},
        {"bottom right corner",
         {1, 0},
         {1, 0},
         {1, 0},
         {-10, 10},
         {100, 100},
         {970, 10},
         {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* rect = ui.Element(c.what, {0, 0}, c.size);
        // Element pins both anchors to the parent's bottom left corner, so the case's own anchors,
        // pivot and position have to be written over that before the rectangle is read.
        rect->anchorMin = c.anchorMin;
        rect->anchorMax = c.anchorMax;
        rect->pivot = c.pivot;
        rect->anchoredPosition = c.position;
        ExpectRect(rect->LayoutRect(), c.expectedMin, c.expectedSize);
    }
}

// The parent spans x 340..740 and y 760..1160. The child's anchors and pivot are both the top
// right corner, so it lies inside that corner, from (740 - 50, 1160 - 50) = (690, 1110).
TEST(UiRectTransform, ChildrenLayOutInTheirParentAndScaleAboutPivots) {
    UiTestScene ui;
    RectTransform* parent = ui.Element("Parent", {540, 960}, {400, 400});
    RectTransform* corner = ui.Element("Corner", {0, 0}, {50, 50}, &parent->gameObject());
    corner->anchorMin = corner->anchorMax = corner->pivot = {1, 1};
    ExpectRect(corner->LayoutRect(), {690, 1110}, {50, 50});

    // Doubling the parent about its centre doubles the child's distance from it.
    parent->transform().SetLocalScale({2, 2, 1});
    // LayoutRect leaves scale out, so it is unchanged. CanvasRect applies the scale of the
    // parents: the corner lies 150 right of and above the parent's centre, which becomes 300,
    // giving (540 + 300, 960 + 300) = (840, 1260). The parent scales about its own pivot and so
    // grows equally on all sides.
    ExpectRect(corner->LayoutRect(), {690, 1110}, {50, 50});
    ExpectRect(corner->CanvasRect(), {840, 1260}, {100, 100});
    ExpectRect(parent->CanvasRect(), {140, 560}, {800, 800});
    ExpectRect(corner->ViewportRect(), {840.0f / 1080, 1260.0f / 1920},
               {100.0f / 1080, 100.0f / 1920});
}

// The canvas size is the screen divided by the smaller of width / 1080 and height / 1920, so
// neither side drops below the reference. For 1920 x 1080 the ratios are 1.78 and 0.5625; dividing
// by 0.5625 gives 3413.33 x 1920.
TEST(UiCanvas, TheReferenceAreaStaysVisibleOnEveryScreen) {
    struct Case {
        int width, height;
        glm::vec2 canvasSize;
    };
    const Case cases[] = {
        {540, 960, {1080, 1920}},        // the desktop window: the same shape, half the pixels
        {1080, 2400, {1080, 2400}},      // a tall phone: the canvas grows taller
        {1920, 1080, {3413.33f, 1920}},  // landscape: wider, never cut at the top
    };
    for (const Case& c : cases) {
        UiTestScene ui;
        ui.device.SetScreenSize(c.width, c.height);
        EXPECT_NEAR(ui.canvas->size().x, c.canvasSize.x, 0.01f) << c.width << "x" << c.height;
        EXPECT_NEAR(ui.canvas->size().y, c.canvasSize.y, 0.01f) << c.width << "x" << c.height;
    }
    // An element anchored to the top must reach the top of the taller canvas, at 2400, and not
    // stop at the reference height of 1920. In viewport terms that edge is 1.
    UiTestScene tall;
    tall.device.SetScreenSize(1080, 2400);
    RectTransform* top = tall.Element("Top", {0, 0}, {100, 100});
    top->anchorMin = top->anchorMax = top->pivot = {0.5f, 1.0f};
    EXPECT_NEAR(top->ViewportRect().max().y, 1.0f, 1e-5f);
}

// A click needs the press and the release over the same button; either one alone leaves the count
// as it was.
TEST(UiButton, APressAndReleaseOverTheButtonClicksIt) {
    UiTestScene ui;
    int clicks = 0;
    ui.AddButton("Button", {540, 960}, {200, 100}, clicks);
    ui.Tap({540, 960});
    EXPECT_EQ(clicks, 1);

    // Released elsewhere, or pressed elsewhere: no click.
    ui.Press({540, 960});
    ui.MoveTo({100, 100});
    ui.Release();
    ui.Press({100, 100});
    ui.MoveTo({540, 960});
    ui.Release();
    EXPECT_EQ(clicks, 1);

    // Held over the button for a while and released there: one click, on release.
    ui.Press({600, 980});
    ui.backend.RunFrames(10);
    EXPECT_EQ(clicks, 1);
    ui.Release();
    EXPECT_EQ(clicks, 2);
}

// Siblings created later lie on top, so the second button covers the middle of the first. The
// upper one spans x 440..640 and the lower one x 340..740, which is why a tap at x 400 reaches the
// lower one.
TEST(UiButton, OnlyTheTopmostElementUnderThePointerTakesThePress) {
    UiTestScene ui;
    int below = 0, above = 0;
    ui.AddButton("Below", {540, 960}, {400, 400}, below);
    Button* top = ui.AddButton("Above", {540, 960}, {200, 200}, above);
    ui.Tap({540, 960});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    ui.Tap({400, 960});  // outside the top one, inside the lower one
    EXPECT_EQ(below, 1);

    // A hidden button takes nothing: the one below gets the press.
    top->gameObject().SetActive(false);
    ui.Tap({540, 960});
    EXPECT_EQ(below, 2);
    EXPECT_EQ(above, 1);

    // A button that is not interactable takes no click and still covers what is below.
    top->gameObject().SetActive(true);
    // Being inactive and being not interactable differ here: an inactive button is passed over in
    // the search for what lies under the pointer, while one that is not interactable is still
    // found there and uses up the press.
    top->interactable = false;
    ui.Tap({540, 960});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 2);
}

TEST(UiButton, GraphicsCoverButtonsUnlessTheyLetThePointerThrough) {
    UiTestScene ui;
    int clicks = 0;
    Button* button = ui.AddButton("Button", {540, 960}, {300, 300}, clicks);
    // A label on the button lets the press through to it.
    RectTransform* caption = ui.Element("Caption", {150, 150}, {300, 300}, &button->gameObject());
    caption->gameObject().AddComponent<Text>()->text = "PLAY";
    ui.Tap({540, 960});
    EXPECT_EQ(clicks, 1);

    // A backdrop over everything stops it.
    RectTransform* backdrop = ui.Element("Backdrop", {540, 960}, {1080, 1920});
    // An image takes the pointer by default even with no button on it. Clearing raycastTarget
    // below takes it out of the search although it is still active.
    auto* dim = backdrop->gameObject().AddComponent<Image>();
    ui.Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    dim->raycastTarget = false;
    ui.Tap({540, 960});
    EXPECT_EQ(clicks, 2);

    // A canvas drawn above takes the pointer first, whatever the creation order.
    GameObject* overlay = ui.engine.scene().CreateObject("Overlay");
    // The backdrop is still in place but lets the pointer through, so the click that fails to
    // arrive below can only have been stopped by the cover on this canvas.
    overlay->AddComponent<Canvas>()->sortingOrder = 1;
    overlay->AddComponent<RectTransform>();
    RectTransform* cover = ui.Element("Cover", {540, 960}, {500, 500}, overlay);
    cover->gameObject().AddComponent<Image>();
    ui.Tap({540, 960});
    EXPECT_EQ(clicks, 2);
}

TEST(UiButton, AButtonHiddenBetweenPressAndReleaseIsNotClicked) {
    UiTestScene ui;
    int clicks = 0;
    Button* button = ui.AddButton("Button", {540, 960}, {200, 200}, clicks);
    ui.Press({540, 960});
    EXPECT_TRUE(button->isPressed());
    // The button is hidden only while the release is handled. Showing it again before the checks
    // proves that the press was dropped, and not merely held back until the button returned.
    button->gameObject().SetActive(false);
    ui.Release();
    button->gameObject().SetActive(true);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed());
}

// A scene with a clipped vertical list in which each row counts its own clicks. Ten rows of 300
// make 3000 of content behind a viewport of 1000, so the list can scroll by 2000.
struct ScrollScene : UiTestScene {
    ScrollRect* list = nullptr;
    RectTransform* content = nullptr;
    // One counter for each row, indexed by the row's number; the size must match the number of
    // rows built in the constructor.
    std::vector<int> clicks = std::vector<int>(10, 0);

    // A 1000-high viewport in the middle of the screen holding ten 300-high rows.
    ScrollScene() {
        RectTransform* view = Element("List", {540, 960}, {800, 1000});
        view->gameObject().AddComponent<Image>();
        view->gameObject().AddComponent<RectMask2D>();
        list = view->gameObject().AddComponent<ScrollRect>();
        content = Element("Content", {0, 0}, {0, 0}, &view->gameObject());
        // The content hangs from the viewport's top edge and stretches across its width. With the
        // pivot at the top, anchoredPosition.y is 0 at the start of the list and grows as the rows
        // move up, to 2000 at the end.
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        auto* rows = content->gameObject().AddComponent<VerticalLayoutGroup>();
        // The content is created with no height; this makes the group set it from the rows, and
        // the scroll range follows from that height.
        rows->fitHeight = true;
        for (int i = 0; i < 10; ++i) {
            RectTransform* row =
                Element("Row" + std::to_string(i), {0, 0}, {0, 300}, &content->gameObject());
            row->gameObject().AddComponent<Image>();
            auto* button = row->gameObject().AddComponent<Button>();
            // The listener keeps a pointer to this scene, so the scene must not be copied or moved
            // once built.
            button->onClick.AddListener([this, i] { ++clicks[static_cast<size_t>(i)]; });
        }
        list->content = content;
        // Rows and content height are settled here, so a test can read the scroll range before any
        // frame has run.
        LayoutGroup::RebuildAll(engine.scene());
    }
};

TEST(UiScrollRect, DraggingMovesTheListWithinItsEnds) {
    ScrollScene ui;
    EXPECT_FLOAT_EQ(ui.list->ScrollRange().y, 2000.0f);
    // The normalised position runs against the offset: 1 is the top of the list and 0 the bottom.
    EXPECT_FLOAT_EQ(ui.list->verticalNormalizedPosition(), 1.0f);

    // A drag up by 400 moves the rows up by 400 and clicks nothing, although it started
    // on a row.
    ui.Press({540, 1300});
    // The first move repeats the press position, and the other eight add 50 each. The offset must
    // come to the full 400, so no part of the drag is lost to telling it from a tap.
    for (float y = 1300; y <= 1700; y += 50) {
        ui.MoveTo({540, y});
    }
    EXPECT_NEAR(ui.content->anchoredPosition.y, 400.0f, 1e-3f);
    // Turned off before the release, otherwise the speed gathered in the drag would carry the list
    // on.
    ui.list->inertia = false;
    ui.Release();
    // Ten counters still at zero means that no row was clicked.
    EXPECT_EQ(std::count(ui.clicks.begin(), ui.clicks.end(), 0), 10);

    // The list stops at its ends.
    for (int drag = 0; drag < 2; ++drag) {
        ui.Press({540, 500});
        ui.MoveTo({540, 1200});
        ui.MoveTo({540, 1900});
        ui.Release();
    }
    EXPECT_NEAR(ui.content->anchoredPosition.y, 2000.0f, 1e-3f);
    EXPECT_FLOAT_EQ(ui.list->verticalNormalizedPosition(), 0.0f);
    ui.list->SetVerticalNormalizedPosition(1.0f);
    EXPECT_NEAR(ui.content->anchoredPosition.y, 0.0f, 1e-3f);
}

// The drag covers 300 in steps of 60, one step a frame, which leaves the list with speed when it
// is let go.
TEST(UiScrollRect, AFlungListGlidesOnAndSlowsDown) {
    ScrollScene ui;
    ui.Press({540, 700});
    for (float y = 700; y <= 1000; y += 60) {
        ui.MoveTo({540, y});
    }
    // Offset and speed are read before the release, since Release runs a frame in which the list
    // may already move.
    const float released = ui.content->anchoredPosition.y;
    const float speed = ui.list->velocity.y;
    ui.Release();
    EXPECT_GT(speed, 1000.0f);
    ui.backend.RunFrames(10);
    const float afterTen = ui.content->anchoredPosition.y;
    EXPECT_GT(afterTen, released);
    EXPECT_LT(ui.list->velocity.y, speed);
    // Enough frames for the glide to end. The speed is compared with exactly zero, so it has to
    // come to a full stop and not just become very small.
    ui.backend.RunFrames(600);
    EXPECT_EQ(ui.list->velocity.y, 0.0f);
    EXPECT_LE(ui.content->anchoredPosition.y, 2000.0f);
}

TEST(UiScrollRect, RowsTakeTapsOnlyWhereTheViewportShowsThem) {
    ScrollScene ui;
    // Row 0 fills the top 300 of the viewport (viewport spans y 460..1460).
    ui.Tap({540, 1300});
    EXPECT_EQ(ui.clicks[0], 1);
    // Row 4 lies below the viewport: it is clipped, and the press lands on nothing.
    EXPECT_EQ(ui.input->ButtonAt(ui.Viewport({540, 200})), nullptr);
    ui.Tap({540, 200});
    EXPECT_EQ(ui.clicks[4], 0);
}

TEST(UiLayoutGroups, ListsAndGridsPlaceTheirActiveChildren) {
    UiTestScene ui;
    RectTransform* column = ui.Element("Column", {540, 960}, {600, 0});
    auto* list = column->gameObject().AddComponent<VerticalLayoutGroup>();
    list->spacing = 10;
    // The third number is the space above the first row and the fourth the space below the last.
    // The first two are the side margins, which leave rows of 600 - 40 = 560.
    list->padding = {20, 20, 30, 40};
    list->fitHeight = true;
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(ui.Element("Row" + std::to_string(i), {0, 0}, {0, 100.0f + 50 * i},
                                  &column->gameObject()));
    }
    // Hidden before the rebuild, because the group works out its places from the children that are
    // active at that moment.
    rows[1]->gameObject().SetActive(false);
    LayoutGroup::RebuildAll(ui.engine.scene());
    // 30 + 100 + 10 + 200 + 40: the hidden row takes no room.
    EXPECT_FLOAT_EQ(column->sizeDelta.y, 380.0f);
    const UiRect box = column->LayoutRect();
    // Row 0 ends 30 + 100 = 130 below the top. Row 2 follows after one gap of 10 and its own 200,
    // at 340, as if the hidden row did not exist.
    ExpectRect(rows[0]->LayoutRect(), {box.min.x + 20, box.max().y - 130}, {560, 100});
    ExpectRect(rows[2]->LayoutRect(), {box.min.x + 20, box.max().y - 340}, {560, 200});

    RectTransform* area = ui.Element("Grid", {540, 960}, {1000, 600});
    auto* grid = area->gameObject().AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 200};
    grid->spacing = {50, 20};
    grid->columns = 3;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 4; ++i) {
        cells.push_back(
            ui.Element("Cell" + std::to_string(i), {0, 0}, {10, 10}, &area->gameObject()));
    }
    // Arranges this one group directly, without a rebuild of the whole scene. The cells were
    // created 10 x 10 and take the grid's cell size.
    grid->Arrange();
    // Rows of 3 x 200 + 2 x 50 = 700 wide, centred in 1000.
    const UiRect cellArea = area->LayoutRect();
    // The side margin is (1000 - 700) / 2 = 150. Cell 2 is two steps of 250 further on, at 650.
    // Cell 3 wraps to the second row, whose lower edge is 200 + 20 + 200 = 420 down, and it starts
    // at the left column instead of being centred by itself.
    ExpectRect(cells[0]->LayoutRect(), {cellArea.min.x + 150, cellArea.max().y - 200}, {200, 200});
    ExpectRect(cells[2]->LayoutRect(), {cellArea.min.x + 650, cellArea.max().y - 200}, {200, 200});
    ExpectRect(cells[3]->LayoutRect(), {cellArea.min.x + 150, cellArea.max().y - 420}, {200, 200});
}

// ClickButton takes either a path or the button itself. Its result converts to bool, and on
// refusal the problem names the object and what is in the way.
TEST(UiClickHelper, ClicksWhatAFingerCouldReachAndSaysWhyNot) {
    UiTestScene ui;
    int clicks = 0;
    Button* button = ui.AddButton("Play", {540, 300}, {300, 300}, clicks);
    EXPECT_TRUE(UiClick::ClickButton(ui.backend, ui.engine.scene(), "Canvas/Play"));
    EXPECT_EQ(clicks, 1);

    // The dialog spans y 200..600 and so lies over the button's centre at y 300, although the
    // button's lowest part, from y 150, still shows.
    RectTransform* cover = ui.Element("Dialog", {540, 400}, {800, 400});
    cover->gameObject().AddComponent<Image>();
    UiClickResult covered = UiClick::ClickButton(ui.backend, *button);
    EXPECT_FALSE(covered);
    EXPECT_EQ(covered.problem, "Canvas/Play is covered by Canvas/Dialog");

    // The dialog is hidden first, so that the refusals that follow come from the button's own
    // state.
    cover->gameObject().SetActive(false);
    button->gameObject().SetActive(false);
    EXPECT_EQ(UiClick::ClickButton(ui.backend, *button).problem, "Canvas/Play is not shown");
    button->gameObject().SetActive(true);
    // Centred 500 below the bottom edge with a height of 300, the button is wholly outside the
    // screen.
    button->gameObject().GetComponent<RectTransform>()->anchoredPosition = {540, -500};
    EXPECT_EQ(UiClick::ClickButton(ui.backend, *button).problem, "Canvas/Play lies off screen");
    EXPECT_FALSE(UiClick::ClickButton(ui.backend, ui.engine.scene(), "Canvas/Nothing"));
    // The count is still that of the first click: none of the refused attempts reached the button.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace orbitune::testing
