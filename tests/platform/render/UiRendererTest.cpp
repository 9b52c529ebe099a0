/*
 * Draws small interfaces with the real frame renderer into an off-screen target and judges the
 * result by its pixels. Most tests build elements under one canvas, draw, then sample the picture
 * at canvas points or count the pixels of a colour. Drawing does not advance the engine, so a test
 * whose components need time to work runs engine frames first and draws afterwards. What a test
 * sets on an element stays for its later draws, and several tests rely on this to compare two
 * pictures of one scene. The test of shortened lines needs only a font and no fixture.
 */
#include "RenderFixture.h"

#include "platform/Settings.h"
#include "platform/media/VectorAnimationPlayer.h"
#include "platform/render/Font.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModel.h"
#include "ui/PsdImporter.h"
#include "ui/ScaleUpAnimation.h"
#include "ui/TitleAnimation.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace orbitune::testing {
namespace {

// An interface over the solid background, drawn as the game draws a frame.
class UiRendererTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip raised inside the base SetUp only returns from that function, so without this
        // check the lines below would go on building a renderer in a test already marked as
        // skipped.
        if (IsSkipped()) {
            return;
        }
        frame = std::make_unique<FrameRenderer>(std::string(ORBITUNE_SOURCE_DIR) + "/assets");
        GameObject* root = engine.scene().CreateObject("Canvas");
        canvas = root->AddComponent<Canvas>();
        // The reference resolution equals the size passed to Draw, so one canvas unit is one pixel
        // and the tests can use the same numbers for rectangles and for samples.
        canvas->referenceResolution = {kWidth, kHeight};
        root->AddComponent<RectTransform>();
    }
    void TearDown() override {
        // The renderer is released before the base fixture takes down what it set up. TearDown
        // also runs after a skipped SetUp, when the pointer is still null and reset does nothing.
        frame.reset();
        RenderTest::TearDown();
    }

    // Places an element by two corners, measured from its parent's lower left corner, or from the
    // canvas's when no parent is given. With anchors and pivot at zero, the position is the lower
    // left corner and sizeDelta is the full size: {32, 32} to {224, 224} gives a square of 192
    // units.
    RectTransform* Element(const std::string& name, glm::vec2 min, glm::vec2 max,
                           Transform* parent = nullptr) {
        GameObject* object =
            engine.scene().CreateObject(name, parent ? parent : &canvas->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
        rect->pivot = {0.0f, 0.0f};
        rect->anchoredPosition = min;
        rect->sizeDelta = max - min;
        return rect;
    }

    // Draws the scene as it stands and copies the pixels out, so a picture stays valid after later
    // draws. The target has to be bound first because the pixels are read back from it. No engine
    // time passes here: two calls in a row show the same moment.
    Picture DrawFrame() {
        target->Bind();
        frame->Draw(engine.scene(), kWidth, kHeight, 0.0f);
        Picture picture{kWidth, kHeight, target->ReadPixels()};
        Dump(picture);
        return picture;
    }

    // Pixel at canvas point (x, y), y up from the bottom.
    static std::array<int, 4> At(const Picture& p, int x, int y) {
        // Rows of a Picture count down from the top while canvas points count up, so y = 0 reads
        // row kHeight - 1, the last one.
        return p.At(x, kHeight - 1 - y);
    }

    std::unique_ptr<FrameRenderer> frame;
    Canvas* canvas = nullptr;
};

TEST_F(UiRendererTest, ImagesCoverTheirRectanglesInOrderAndRadialFillsFromTheTop) {
    const Color red(1.0f, 0.0f, 0.0f);
    const Color green(0.0f, 1.0f, 0.0f);
    auto* back = Element("Back", {32, 32}, {224, 224})->gameObject().AddComponent<Image>();
    back->color = red;
    // Pie is created after Back and lies inside it, so green at a filled point also shows that
    // later siblings are drawn on top.
    auto* pie = Element("Pie", {64, 64}, {192, 192})->gameObject().AddComponent<Image>();
    pie->color = green;
    pie->type = ImageType::Filled;
    pie->fillMethod = FillMethod::Radial360;
    // A quarter is 90 degrees. Around the centre at (128, 128), going clockwise from the top, that
    // covers the upper right quadrant: (160, 160) is inside it, (96, 160) and (160, 96) are not.
    // The test sets no start or direction, so it also holds a plain radial fill to these.
    pie->fillAmount = 0.25f;

    const Picture picture = DrawFrame();
    EXPECT_TRUE(SameColour(At(picture, 16, 16), background)) << "outside every image";
    EXPECT_TRUE(SameColour(At(picture, 40, 40), red));
    EXPECT_TRUE(SameColour(At(picture, 160, 160), green)) << "a quarter from the top, clockwise";
    EXPECT_TRUE(SameColour(At(picture, 96, 160), red)) << "top left is not filled yet";
    EXPECT_TRUE(SameColour(At(picture, 160, 96), red)) << "nor bottom right";
}

// A rim of a given width, in canvas units, around an image's shape and around a label's
// glyphs: dark just outside them, the picture behind further out; none without a width.
TEST_F(UiRendererTest, OutlinesRimImagesAndTextsInTheirWidth) {
    auto* backdrop = Element("Backdrop", {0, 0}, {256, 256})->gameObject().AddComponent<Image>();
    backdrop->color = Color::White();
    auto* outlined = Element("Outlined", {40, 40}, {100, 100})->gameObject().AddComponent<Image>();
    outlined->color = Color(1.0f, 0.0f, 0.0f);
    outlined->outlineWidth = 6.0f;
    auto* plain = Element("Plain", {156, 40}, {216, 100})->gameObject().AddComponent<Image>();
    plain->color = Color(1.0f, 0.0f, 0.0f);
    auto* label = Element("Label", {16, 150}, {240, 230})->gameObject().AddComponent<Text>();
    label->text = "I";
    label->fontSize = 60.0f;
    label->bold = true;
    label->color = Color::White();
    label->outlineWidth = 6.0f;

    const Picture picture = DrawFrame();
    // The rim is recognised by being dark in all three channels. White fails on each of them and
    // the red fill fails on its first, so neither can pass for a rim.
    auto dark = [](const std::array<int, 4>& p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; };
    // The outlined image spans 40 to 100, so its 6 unit rim reaches from 34 to 40 and from 100 to
    // 106, and the first four points fall within it. The last two lie 3 units outside the plain
    // image, where a rim of the same width would be.
    for (const auto& [x, y, rimmed] :
         std::vector<std::tuple<int, int, bool>>{{37, 70, true},
                                                 {103, 70, true},
                                                 {70, 36, true},
                                                 {70, 104, true},  // its rim
                                                 {153, 70, false},
                                                 {219, 70, false}}) {  // none
        EXPECT_EQ(dark(At(picture, x, y)), rimmed) << x << ", " << y;
    }
    EXPECT_TRUE(SameColour(At(picture, 30, 70), Color::White())) << "past the rim's width";
    EXPECT_TRUE(SameColour(At(picture, 70, 70), Color(1.0f, 0.0f, 0.0f)));
    // The white glyph on the white backdrop shows by its rim alone.
    int rim = 0;
    // Scans the label's own rectangle. It begins at y = 150, well above the image's rim, which
    // ends at 106, so dark pixels found here belong to the label.
    for (int y = 150; y < 230; ++y) {
        for (int x = 16; x < 240; ++x) {
            rim += dark(At(picture, x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(rim, 100);
}

// An outlined graphic that stays the same is drawn from a picture of itself after its
// first frame: that picture must look as the graphic drawn directly does, every channel of
// every pixel within 4 of 255 and no more than 1 % of the pixels off by more than 1 (the
// picture is kept in 8 bits before it is laid over the screen, so the rim's copies round
// differently where they overlap).
TEST_F(UiRendererTest, OutlinedGraphicsDrawnFromTheirPicturesLookAsDrawnDirectly) {
    frame->scene().style.brightness = 0.8f;
    const Color stripes[] = {Color(0.9f, 0.2f, 0.3f), Color(0.1f, 0.6f, 0.9f),
                             Color(0.95f, 0.9f, 0.2f), Color(0.2f, 0.2f, 0.25f)};
    // Four bands, each 64 units high, lie behind the outlined graphics. Each of the three labels
    // has a band edge running behind its rectangle (at 192, 128 and 64), so blending is compared
    // over more than one colour.
    for (int i = 0; i < 4; ++i) {
        auto* band = Element("Band" + std::to_string(i), {0.0f, 64.0f * static_cast<float>(i)},
                             {256.0f, 64.0f * static_cast<float>(i + 1)})
                         ->gameObject()
                         .AddComponent<Image>();
        band->color = stripes[i];
    }
    auto label = [&](const std::string& name, glm::vec2 min, glm::vec2 max, Transform* parent) {
        auto* text = Element(name, min, max, parent)->gameObject().AddComponent<Text>();
        text->text = "7/7 Ag";
        text->fontSize = 34.0f;
        text->color = Color::White();
        text->outlineWidth = 2.5f;
        text->outlineColor = Color(0.05f, 0.05f, 0.2f, 0.9f);
        text->alignment = TextAnchor::MiddleCenter;
        return text;
    };
    // The fractional corner puts the label off the pixel grid. A picture laid down at rounded
    // coordinates would shift the glyph edges against the direct drawing and show up in the
    // comparison.
    Text* score = label("Score", {10.3f, 180.6f}, {246.3f, 240.6f}, nullptr);
    score->bold = true;
    // Faded inside a button that cannot be pressed, and half clipped by a mask.
    RectTransform* button = Element("Button", {10, 110}, {246, 170});
    button->gameObject().AddComponent<Button>()->interactable = false;
    label("Faded", {0, 0}, {236, 60}, &button->transform());
    // The mask is 118 units wide and the label in it 236, so the cut runs through the label's
    // middle. The kept picture has to be clipped like the direct drawing.
    RectTransform* mask = Element("Mask", {10, 40}, {128, 100});
    mask->gameObject().AddComponent<RectMask2D>();
    label("Clipped", {0, 0}, {236, 60}, &mask->transform());
    auto* badge = Element("Badge", {200, 20}, {240, 60})->gameObject().AddComponent<Image>();
    badge->color = Color(0.3f, 0.9f, 0.5f, 0.8f);
    badge->outlineWidth = 3.0f;
    badge->outlineColor = Color::Black();

    // The worst difference of any single channel, alpha included. It indexes both pictures by the
    // size of the first, so they must have the same dimensions.
    auto largestDifference = [](const Picture& a, const Picture& b) {
        int largest = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) {
            largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
        }
        return largest;
    };
    // The share of pixels, not channels, that differ visibly. A pixel counts once however many of
    // its red, green and blue are off by more than 1, and alpha is left out.
    auto shareOffByMoreThanOne = [](const Picture& a, const Picture& b) {
        int off = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            bool pixelOff = false;
            for (size_t c = 0; c < 3; ++c) {
                pixelOff = pixelOff || std::abs(a.rgba[i + c] - b.rgba[i + c]) > 1;
            }
            off += pixelOff ? 1 : 0;
        }
        return static_cast<double>(off) / static_cast<double>(a.rgba.size() / 4);
    };
    // This must be the first draw after the graphics are made. An extra DrawFrame above it would
    // already let them be shown from pictures, and there would be no direct drawing to compare
    // with.
    const Picture direct = DrawFrame();
    EXPECT_EQ(frame->ui().rimPicturesShown(), 0) << "new graphics are drawn directly";
    const Picture fromPictures = DrawFrame();
    // The four are the Score, Faded and Clipped labels and the Badge. The bands have no outline
    // and do not count, so adding an outlined graphic to this scene changes the numbers here and
    // below.
    EXPECT_EQ(frame->ui().rimPicturesShown(), 4);
    EXPECT_LE(largestDifference(direct, fromPictures), 4);
    EXPECT_LE(shareOffByMoreThanOne(direct, fromPictures), 0.01);

    // A label that changes is drawn directly again, then from its new picture.
    score->text = "12/7 Ag";
    const Picture changed = DrawFrame();
    // The count is that of the latest frame, not a running total: it falls to 3 while the changed
    // label is drawn directly and the three untouched graphics keep their pictures.
    EXPECT_EQ(frame->ui().rimPicturesShown(), 3);
    // Guards the comparisons after it. If the old picture of the label were still shown, both
    // later frames would agree with each other and pass, though with the wrong text.
    EXPECT_GT(largestDifference(fromPictures, changed), 100);
    const Picture changedFromPicture = DrawFrame();
    EXPECT_EQ(frame->ui().rimPicturesShown(), 4);
    EXPECT_LE(largestDifference(changed, changedFromPicture), 4);
    EXPECT_LE(shareOffByMoreThanOne(changed, changedFromPicture), 0.01);
}

// Two overlapping layers in layer units: found red first, but green's lower sorting order
// puts it below once imported (drawn as found, green would cover red).
TEST_F(UiRendererTest, ImportedLayersDrawInTheirSortingOrderAtCanvasScale) {
    const Color red(1.0f, 0.0f, 0.0f);
    const Color green(0.0f, 1.0f, 0.0f);
    GameObject* group = engine.scene().CreateObject("Group", &canvas->transform());
    group->AddComponent<RectTransform>();
    for (const auto& [name, colour, x, order] :
         {std::tuple{"Red", red, -0.4f, 1}, std::tuple{"Green", green, 0.4f, 0}}) {
        GameObject* layer = engine.scene().CreateObject(name, &group->transform());
        auto* rect = layer->AddComponent<RectTransform>();
        // At 75 canvas units per layer unit, Red is centred 30 left of the middle and is 90 wide,
        // so it spans 53 to 143; Green spans 113 to 203. They overlap around x = 128, while 70 is
        // red alone and 190 green alone. Both span 83 to 173 in height, which leaves (128, 180) on
        // the background.
        rect->anchoredPosition = {x, 0.0f};
        rect->sizeDelta = {1.2f, 1.2f};
        auto* sprite = layer->AddComponent<SpriteRenderer>();
        sprite->color = colour;
        sprite->sortingOrder = order;
    }
    // The importer is added once both layers exist, and the engine frame after it gives it a turn
    // to work. DrawFrame runs no components, so without that frame the layers could still be drawn
    // as they were found.
    group->AddComponent<PsdImporter>();
    engine.RunFrame(1.0 / 60.0);

    const Picture picture = DrawFrame();
    EXPECT_TRUE(SameColour(At(picture, 128, 128), red)) << "the higher order on top";
    EXPECT_TRUE(SameColour(At(picture, 70, 128), red));
    EXPECT_TRUE(SameColour(At(picture, 190, 128), green));
    EXPECT_TRUE(SameColour(At(picture, 128, 180), background)) << "75 units per layer unit";
    EXPECT_TRUE(SameColour(At(picture, 230, 128), background));
}

TEST_F(UiRendererTest, TextShowsInsideItsRectangleAndMasksClip) {
    RectTransform* label = Element("Label", {16, 100}, {240, 160});
    auto* text = label->gameObject().AddComponent<Text>();
    text->text = "Orbitune ★";
    text->fontSize = 40.0f;
    text->color = Color::White();

    RectTransform* viewport = Element("Viewport", {0, 0}, {128, 64});
    viewport->gameObject().AddComponent<RectMask2D>();
    // The list is 256 wide inside a 128 wide viewport. It would cover both sample points by
    // itself, so background at x = 192 can only come from the mask.
    auto* list = Element("List", {0, 0}, {256, 64}, &viewport->transform())
                     ->gameObject()
                     .AddComponent<Image>();
    list->color = Color(0.0f, 0.0f, 1.0f);

    const Picture picture = DrawFrame();
    int white = 0;
    int whiteOutside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto p = At(picture, x, y);
            // Near white picks out the glyphs. The blue list has no red or green, so it cannot be
            // counted as ink spilling outside the label.
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                const bool inside = x >= 16 && x < 240 && y >= 100 && y < 160;
                (inside ? white : whiteOutside) += 1;
            }
        }
    }
    EXPECT_GT(white, 300) << "the label's glyphs are drawn";
    EXPECT_EQ(whiteOutside, 0);
    EXPECT_TRUE(SameColour(At(picture, 64, 32), Color(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(SameColour(At(picture, 192, 32), background)) << "clipped by the mask";
}

// The glyphs of a label as drawn: how many pixels, where, and how many spill outside.
struct Ink {
    int inside = 0;
    int outside = 0;
    // With y up, top is the largest y and bottom the smallest. The start values lie beyond any
    // pixel, so the first one found replaces them; with no ink inside, top stays below bottom.
    int top = -1, bottom = 1 << 20, right = -1;
};

// Song names come at any length (the player's own songs too): a fitted label shrinks,
// then ends with an ellipsis, and never draws past its rectangle.
TEST_F(UiRendererTest, AFittedLabelShrinksThenEndsWithAnEllipsisInsideItsRectangle) {
    const int minX = 16, maxX = 216, minY = 100, maxY = 160;
    auto* label = Element("Label", {minX, minY}, {maxX, maxY})->gameObject().AddComponent<Text>();
    label->fontSize = 40.0f;
    label->bold = true;
    label->color = Color::White();
    label->alignment = TextAnchor::MiddleLeft;
    // Sets the shared label, draws it and measures its near-white pixels. The text and floor stay
    // set afterwards, so a later plain DrawFrame shows the last case again. A minFontSize of 0
    // means no fitting, which gives the unfitted drawings used as references.
    auto draw = [&](const char* text, float minFontSize) {
        label->text = text;
        label->minFontSize = minFontSize;
        const Picture picture = DrawFrame();
        Ink ink;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const auto p = At(picture, x, y);
                if (p[0] < 200 || p[1] < 200 || p[2] < 200) {
                    continue;
                }
                // The edges are half open: x = 16 is inside and x = 216 is outside. The extents
                // below are taken from inside pixels only, so text running past the rectangle does
                // not stretch them.
                if (x < minX || x >= maxX || y < minY || y >= maxY) {
                    ++ink.outside;
                    continue;
                }
                ++ink.inside;
                ink.top = std::max(ink.top, y);
                ink.bottom = std::min(ink.bottom, y);
                ink.right = std::max(ink.right, x);
            }
        }
        return ink;
    };

    const Ink shortAsIs = draw("Orbi", 0.0f);
    const Ink shortFitted = draw("Orbi", 20.0f);
    EXPECT_EQ(shortFitted.inside, shortAsIs.inside) << "a name that fits is left as it is";
    EXPECT_EQ(shortFitted.top, shortAsIs.top);

    const Ink longAsIs = draw("Slow Tide Tapes", 0.0f);
    EXPECT_GT(longAsIs.outside, 50) << "unfitted, the name runs past its rectangle";
    const Ink shrunk = draw("Slow Tide Tapes", 20.0f);
    EXPECT_EQ(shrunk.outside, 0);
    EXPECT_GT(shrunk.inside, 300);
    EXPECT_LT(shrunk.top - shrunk.bottom, longAsIs.top - longAsIs.bottom) << "drawn smaller";
    EXPECT_GT(shrunk.right, maxX - 16) << "as large as the width allows";

    // The reference is drawn at 30 without fitting, to stand beside a label of size 40 whose floor
    // is 30. Its text has no letter reaching below the baseline, so equal bottoms also require the
    // long name to be cut before the p of "Tapes". Changing the texts, the sizes or the
    // rectangle's width can break that match.
    label->fontSize = 30.0f;
    const Ink atFloor = draw("Slow Tide T", 0.0f);
    label->fontSize = 40.0f;
    const Ink cut = draw("Slow Tide Tapes of a Very Long Night", 30.0f);
    EXPECT_EQ(cut.outside, 0);
    // No smaller than its floor: the letters kept are those of a plain label of that size.
    EXPECT_EQ(cut.top, atFloor.top);
    EXPECT_EQ(cut.bottom, atFloor.bottom);
    EXPECT_GT(cut.right, atFloor.right + 10);
    // The line ends with the ellipsis: its last glyph is dots on the baseline, low in the
    // line, where a letter would reach up.
    const Picture picture = DrawFrame();
    const int lineMiddle = (cut.top + cut.bottom) / 2;
    // Looks at the last four columns of ink, from the middle of the line up to its top. Dots leave
    // that area empty, while a letter such as T or d would put white pixels there.
    for (int x = cut.right - 3; x <= cut.right; ++x) {
        for (int y = lineMiddle; y <= cut.top; ++y) {
            const auto p = At(picture, x, y);
            EXPECT_FALSE(p[0] > 200 && p[1] > 200 && p[2] > 200) << x << ", " << y;
        }
    }
}

TEST(FontShortened, KeepsWholeCharactersAndEndsWithAnEllipsis) {
    const std::unique_ptr<Font> font =
        Font::Load(std::string(ORBITUNE_SOURCE_DIR) + "/assets/fonts/DejaVuSans-Bold.ttf");
    ASSERT_NE(font, nullptr);
    const std::string ellipsis = "\u2026";
    // The widths below are built from the font's own measurements instead of fixed numbers, so
    // each case sits right at the limit it tests.
    const float dots = font->Measure(ellipsis);
    struct Case {
        std::string line;
        float width;
        std::string shortened;
    };
    // In turn: a line exactly as wide as its room stays unchanged; room that includes the space
    // after "Tide" still loses that space; room one unit short for the T falls back to the word
    // before it; accented letters are cut between characters, not between their bytes; and room
    // for half an ellipsis still gives the whole ellipsis.
    for (const Case& c : std::vector<Case>{
             {"Slow Tide Tapes", font->Measure("Slow Tide Tapes"), "Slow Tide Tapes"},
             // The space before the cut goes, so the ellipsis follows the word.
             {"Slow Tide Tapes", font->Measure("Slow Tide ") + dots, "Slow Tide" + ellipsis},
             {"Slow Tide Tapes", font->Measure("Slow Tide T") + dots - 1.0f,
              "Slow Tide" + ellipsis},
             // Two-byte letters are kept or dropped whole.
             {"\u00dcber\u00e9\u00e9\u00e9\u00e9", font->Measure("\u00dcber\u00e9") + dots + 1.0f,
              "\u00dcber\u00e9" + ellipsis},
             {"Tapes", dots * 0.5f, ellipsis},
         }) {
        const std::string shortened = font->Shortened(c.line, c.width);
        EXPECT_EQ(shortened, c.shortened) << c.line << " in " << c.width;
        if (shortened != c.line) {
            // The bound is the larger of the two widths because the ellipsis is never cut itself:
            // in the last case the result is dots wide, twice the room given.
            EXPECT_LE(font->Measure(shortened), std::max(c.width, dots)) << c.line;
        }
    }
}

// A label grows and shrinks with its element, rim and all: the title's double beat and
// a pop-up's scale-in show on the text as on the pictures beside it, frame by frame.
TEST_F(UiRendererTest, ALabelFollowsItsElementsScaleThroughAnAnimation) {
    // A card holding an outlined label, as the title and a pop-up's heading are.
    auto makeCard = [&](const std::string& name) {
        RectTransform* card = Element(name, {48, 88}, {208, 168});
        auto* label = Element(name + " label", {0, 0}, {160, 80}, &card->transform())
                          ->gameObject()
                          .AddComponent<Text>();
        label->text = "WIDE";
        label->fontSize = 44.0f;
        label->bold = true;
        label->color = Color::White();
        label->outlineWidth = 2.0f;
        label->outlineColor = Color::Black();
        label->alignment = TextAnchor::MiddleCenter;
        return card;
    };
    // Width of the white glyphs, or of their dark rim, in pixels.
    auto inkWidth = [&](bool rim) {
        // Each call draws afresh but leaves the engine's time alone, so the glyphs and the rim
        // measured one after the other belong to the same moment. Widths are compared, not
        // positions, so it does not matter which point the card scales about.
        const Picture picture = DrawFrame();
        int left = kWidth, right = -1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const auto p = At(picture, x, y);
                const bool white = p[0] > 200 && p[1] > 200 && p[2] > 200;
                // A much tighter bound than for white, so that half-covered edge pixels and merely
                // dark colours are not taken for the black rim.
                const bool dark = p[0] < 8 && p[1] < 8 && p[2] < 8;
                if (rim ? dark : white) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        // Without any ink, left is still kWidth and right still -1, which has to read as a width
        // of 0 and not as a negative one.
        return right < left ? 0 : right - left + 1;
    };
    RectTransform* still = makeCard("Still");
    const int atRest = inkWidth(false);
    const int rimAtRest = inkWidth(true);
    ASSERT_GT(atRest, 60);
    // Cards share one place on the canvas, so each is switched off once measured; its ink would
    // otherwise be counted in the widths of the next.
    still->gameObject().SetActive(false);

    struct Case {
        const char* animation;
        std::function<void(GameObject&)> add;
    };
    const std::vector<Case> cases{
        {"title beat",
         [](GameObject& card) {
             auto* beat = card.AddComponent<TitleAnimation>();
             beat->maxScale = 1.3f;
             beat->duration = 0.25f;
             beat->waitTime = 2.0f;
         }},
        {"pop-in",
         [](GameObject& card) {
             auto* pop = card.AddComponent<ScaleUpAnimation>();
             pop->duration = 0.5f;
             pop->animationType = Ease::Linear;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        RectTransform* card = makeCard(c.animation);
        // The animation is added while the card is inactive, so its scale, duration and easing are
        // set before the card comes alive with it.
        card->gameObject().SetActive(false);
        c.add(card->gameObject());
        card->gameObject().SetActive(true);
        float smallest = 10.0f, largest = 0.0f;
        // Thirty steps of 1/60 s make half a second, which covers the whole pop-in and the title's
        // 0.25 s beat, and ends well within its 2 s wait.
        for (int f = 0; f < 30; ++f) {
            engine.RunFrame(1.0 / 60.0);
            const float scale = card->CanvasScale().x;
            smallest = std::min(smallest, scale);
            largest = std::max(largest, scale);
            if (scale < 0.01f) {
                EXPECT_EQ(inkWidth(false), 0) << "nothing of it shows yet, frame " << f;
            } else if (scale > 0.3f) {  // smaller glyphs are too faint to measure
                // The tolerance is 3 pixels for edge rounding plus 4 % of the resting width. For a
                // label 100 wide at rest and a scale of 0.5, widths from 43 to 57 pass. Scales
                // from 0.01 to 0.3 are not checked.
                EXPECT_NEAR(inkWidth(false), atRest * scale, 3.0f + atRest * 0.04f)
                    << "frame " << f;
            }
            if (scale > 0.5f) {
                EXPECT_NEAR(inkWidth(true), rimAtRest * scale, 4.0f + rimAtRest * 0.04f)
                    << "the rim, frame " << f;
            }
        }
        // A card that stayed at scale 1 would pass all the width checks above. The beat to 1.3
        // moves the scale by about 0.3 and the pop-in by nearly 1, so 0.2 tells either from no
        // movement.
        EXPECT_GT(largest - smallest, 0.2f) << "the animation ran";
        card->gameObject().SetActive(false);
    }
}

TEST_F(UiRendererTest, AVectorAnimationFrameIsDrawnIntoItsRawImage) {
    Settings paths;
    paths.SetAssetsDir(std::string(ORBITUNE_SOURCE_DIR) + "/assets");
    // The animation file is named relative to the assets directory, so the settings are provided
    // before Play, which must have loaded the file by the time it returns.
    engine.Provide<Settings>(&paths);
    RectTransform* rect = Element("Burst", {28, 28}, {228, 228});
    rect->gameObject().AddComponent<RawImage>();
    auto* player = rect->gameObject().AddComponent<VectorAnimationPlayer>();
    player->file = "animations/finish-burst.json";
    // The same size as the rectangle, so one pixel of the animation falls on one canvas unit.
    player->width = player->height = 200;
    player->Play();
    ASSERT_TRUE(player->isLoaded());
    // Half a second in: the star has popped in at the centre, the ring swelled round it.
    engine.RunFrames(30);
    // Thirty engine frames advance the animation by 15: it plays at its own 30 frames a second and
    // does not take one step per engine frame.
    EXPECT_EQ(player->currentFrame(), 15);

    const Picture picture = DrawFrame();
    EXPECT_TRUE(SameColour(At(picture, 128, 128), Color(1.0f, 0.784f, 0.239f), 6))
        << "the star's yellow at the centre";
    EXPECT_TRUE(SameColour(At(picture, 8, 8), background)) << "outside the image";
    int drawn = 0;
    // Every fourth pixel each way gives 50 by 50, or 2500 samples. The upper bound below therefore
    // means that at least one sample still shows the background, as it would not if the image were
    // opaque all over.
    for (int y = 28; y < 228; y += 4) {
        for (int x = 28; x < 228; x += 4) {
            drawn += SameColour(At(picture, x, y), background, 3) ? 0 : 1;
        }
    }
    EXPECT_GT(drawn, 150) << "ring, rays and star cover part of the image";
    EXPECT_LT(drawn, 2500) << "and leave the rest transparent";
    // The engine belongs to the fixture and outlives the local settings, so the pointer is
    // withdrawn before they go out of scope.
    engine.Provide<Settings>(nullptr);
}

TEST_F(UiRendererTest, AModelElementDrawsItsMeshInItsRectangleOnly) {
    RectTransform* rect = Element("Demo", {64, 64}, {192, 192});
    auto material = std::make_shared<Material>("Orbitune/Unlit");
    material->SetMainColor(Color(0.0f, 0.0f, 1.0f));
    rect->gameObject().AddComponent<Renderer>(material, "sphere");
    rect->gameObject().AddComponent<UiModel>()->fill = 0.8f;

    const Picture picture = DrawFrame();
    const auto centre = At(picture, 128, 128);
    EXPECT_GT(centre[2], 150) << "the sphere at the centre of its rectangle";
    EXPECT_LT(centre[0], 60);
    // The corner point is about 82 units from the centre, while a sphere fitting the 128 unit
    // rectangle reaches at most 64. It stays background unless the model is drawn too large or its
    // rectangle is filled in behind it.
    EXPECT_TRUE(SameColour(At(picture, 70, 70), background)) << "a corner of the rectangle";
    EXPECT_TRUE(SameColour(At(picture, 20, 128), background)) << "outside it";
}

}  // namespace
}  // namespace orbitune::testing

namespace orbitune::testing {
namespace {

// Adds nothing to the fixture; it gives the frame-wide cues a suite name of their own with the
// same canvas and renderer.
class FrameCueTest : public UiRendererTest {};

TEST_F(FrameCueTest, AVibrationFlashesThePictureAndADisabledButtonIsFaded) {
    Element("Button", {20, 20}, {120, 120})->gameObject().AddComponent<Image>()->color =
        Color(0.0f, 0.8f, 0.2f);
    // Child 0 of the canvas is the element made just above, as nothing else has been added under
    // the canvas yet. Creating another element before it would put the button on the wrong object.
    auto* button = canvas->transform().GetChild(0)->gameObject().AddComponent<Button>();
    const auto enabled = At(DrawFrame(), 70, 70);

    button->interactable = false;
    const auto disabled = At(DrawFrame(), 70, 70);
    EXPECT_LT(disabled[1], enabled[1] - 60) << "a used-up button does not look pressable";

    frame->flash = 0.5f;
    // Sampled at (200, 200), outside the button, which ends at 120, so the change seen is that of
    // the background. The button is disabled in both pictures, which leaves the flash as the one
    // difference between them.
    const auto flashed = At(DrawFrame(), 200, 200);
    // The flash is a setting the test puts back itself before drawing the plain picture to compare
    // with.
    frame->flash = 0.0f;
    const auto plain = At(DrawFrame(), 200, 200);
    EXPECT_GT(flashed[0], plain[0] + 80);
}

}  // namespace
}  // namespace orbitune::testing
