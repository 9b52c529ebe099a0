#include "data/PrefKeys.h"
#include "platform/Display.h"
#include "platform/GameObject.h"
#include "platform/Renderer.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/LaunchedGame.h"
#include "ui/BallShopItem.h"
#include "ui/BallShopScreenController.h"
#include "ui/DemoBall.h"
#include "ui/SettingRow.h"
#include "ui/SongShop_Button.h"
#include "ui/UnlockUsingVideoButton.h"
#include "ui/UseButton.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

namespace fs = std::filesystem;

// A picture of the whole window, rows from the top.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    std::array<int, 3> At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

// A rectangle of the window in pixels, rows from the top.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 excluded

    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The game as it ships, drawn off-screen at a phone's size, its screens reached through
// their buttons: what a player sees, read back pixel by pixel.
class ScreenPicturesTest : public LaunchedGameTest,
                           public ::testing::WithParamInterface<glm::ivec2> {
  protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        screenSize = GetParam();
        overrides = {"ads.fillRate=0", "houseAds.interstitials=[]", "houseAds.banners=[]"};
    }

    void BeforeBuild() override {
        if (diamonds >= 0) {
            services->prefs().SetInt(PrefKeys::Diamond.name, diamonds);
        }
        std::string error;
        renderer = OffscreenRenderer::Create(*engine, screenSize.x, screenSize.y,
                                             settings.assetsDir(), error, -1);
        if (!renderer) {
            GTEST_SKIP() << "No EGL device: " << error;
        }
        engine->Provide<Display>(renderer.get());
    }

    void TearDown() override {
        if (engine) {
            engine->Shutdown();
        }
        backend.reset();
        scene.reset();
        renderer.reset();
        LaunchedGameTest::TearDown();
    }

    Shot Render(const std::string& name) {
        renderer->RenderFrame(0.0f);
        Shot shot{screenSize.x, screenSize.y, renderer->ReadPixels()};
        // ORBITUNE_RENDER_DUMP=dir keeps the pictures for a look by eye.
        if (const char* dir = std::getenv("ORBITUNE_RENDER_DUMP")) {
            std::string error;
            WritePng((fs::path(dir) /
                      fmt::format("screen-{}x{}-{}.png", screenSize.x, screenSize.y, name))
                         .string(),
                     shot.width, shot.height, shot.rgba, error);
        }
        return shot;
    }

    PixelBox Box(const GameObject& object) const {
        const UiRect rect = object.GetComponent<RectTransform>()->ViewportRect();
        const float w = static_cast<float>(screenSize.x);
        const float h = static_cast<float>(screenSize.y);
        return PixelBox{static_cast<int>(rect.min.x * w),
                        static_cast<int>((1.0f - rect.max().y) * h),
                        static_cast<int>(rect.max().x * w + 0.999f),
                        static_cast<int>((1.0f - rect.min.y) * h + 0.999f)};
    }

    std::unique_ptr<OffscreenRenderer> renderer;
    // The balance stored before the launch; none when negative.
    int diamonds = -1;
};

// Contrast as the web's accessibility guidelines define it, of two sRGB colours.
double Luminance(const std::array<int, 3>& rgb) {
    auto linear = [](int byte) {
        const double c = byte / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A label drawn on a plain pill: the pill is the most common colour in the label's box,
// the ink the pixels furthest from it in luminance (a few, so the glyphs' soft edges do
// not count). Returns the two luminances.
std::pair<double, double> PillAndInk(const Shot& shot, const PixelBox& box) {
    std::vector<double> all;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            all.push_back(Luminance(shot.At(x, y)));
        }
    }
    if (all.empty()) {
        return {0.0, 0.0};
    }
    std::vector<double> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    const double pill = sorted[sorted.size() / 2];
    std::vector<double> distance;
    for (double l : all) {
        distance.push_back(std::fabs(l - pill));
    }
    std::vector<size_t> order(all.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const size_t pick = std::max<size_t>(1, all.size() / 50);
    std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(pick - 1),
                     order.end(), [&](size_t a, size_t b) { return distance[a] > distance[b]; });
    return {pill, all[order[pick - 1]]};
}

bool Near(const std::array<int, 3>& got, const std::array<std::uint8_t, 4>& want, int tolerance) {
    for (size_t c = 0; c < 3; ++c) {
        if (std::abs(got[c] - static_cast<int>(want[c])) > tolerance) {
            return false;
        }
    }
    return true;
}

// Each setting's value, at its widest, is drawn between its minus and plus buttons: none
// of its letters lies on a button or outside its row.
TEST_P(ScreenPicturesTest, SettingValuesStayClearOfTheirButtons) {
    Launch();
    ReachPlayScreen();
    ASSERT_TRUE(Click("PlayScreen/Content/Settings_Button"));
    backend->RunFrames(60);
    const std::string rows = "SettingsPopUp/Content/Card/Rows/";
    // The widest value each kind of row can show.
    const std::vector<std::pair<std::string, std::string>> widest{{"MusicVolume", "100%"},
                                                                  {"EffectsVolume", "100%"},
                                                                  {"AudioOffset", "-500 ms"},
                                                                  {"Steering", "4.0x"},
                                                                  {"Multisampling", "AUTO"}};
    for (const auto& [row, value] : widest) {
        SCOPED_TRACE(row);
        GameObject* rowObject = Find(rows + row);
        ASSERT_NE(rowObject, nullptr);
        if (!rowObject->activeInHierarchy()) {
            continue;  // not offered headless
        }
        auto* setting = rowObject->GetComponent<SettingRow>();
        ASSERT_NE(setting, nullptr);
        Text* text = setting->valueText;
        ASSERT_NE(text, nullptr);
        const std::string kept = text->text;
        text->text = value;
        const Shot shot = Render(row);
        text->text = kept;
        const auto colour = text->color.ToBytes();
        const PixelBox minus = Box(setting->minusButton->gameObject());
        const PixelBox plus = Box(setting->plusButton->gameObject());
        const PixelBox whole = Box(*rowObject);
        int inside = 0, onButtons = 0, outsideRow = 0;
        for (int y = std::max(0, whole.y0 - 20); y < std::min(shot.height, whole.y1 + 20); ++y) {
            for (int x = 0; x < shot.width; ++x) {
                if (!Near(shot.At(x, y), colour, 24)) {
                    continue;
                }
                if (minus.Contains(x, y) || plus.Contains(x, y)) {
                    ++onButtons;
                } else if (!whole.Contains(x, y)) {
                    ++outsideRow;
                } else {
                    ++inside;
                }
            }
        }
        EXPECT_GT(inside, 20) << "the value is drawn";
        EXPECT_EQ(onButtons, 0) << value << " runs into a button";
        EXPECT_EQ(outsideRow, 0) << value << " runs out of its row";
        // Nor do the buttons' rectangles reach the value's own.
        const PixelBox box = Box(text->gameObject());
        EXPECT_LE(minus.x1, box.x0);
        EXPECT_LE(box.x1, plus.x0);
    }
}

// The sheet's prices for diamonds with a balance that covers the first two: every price
// reads at 4.5:1 against its pill, the affordable and the unaffordable alike, long after
// the sheet opened; and the pills of the two kinds differ, so a price still shows whether
// it can be paid.
TEST_P(ScreenPicturesTest, BallPricesStayReadableAndShowWhatIsAffordable) {
    diamonds = 250;
    Launch();
    ReachPlayScreen();
    ASSERT_TRUE(Click("PlayScreen/Content/Skins_Button"));
    backend->RunFrames(30);
    ASSERT_TRUE(Click("BallShopScreen/Content/Diamonds_Button"));
    backend->RunFrames(240);  // well past the labels' first moments
    const Shot shot = Render("ball-prices");
    std::vector<double> affordablePills, unaffordablePills;
    for (int entry = 1; entry < 8; ++entry) {
        SCOPED_TRACE(entry);
        const std::string buy =
            fmt::format("BallShopScreen/Content/DiamondShop/List/Entry{}/Buy_Button", entry);
        GameObject* pill = Find(buy);
        ASSERT_NE(pill, nullptr);
        ASSERT_TRUE(pill->activeInHierarchy());
        const bool affordable = pill->GetComponent<Button>()->IsInteractable();
        EXPECT_EQ(affordable, entry <= 2);
        const auto [pillLuminance, ink] = PillAndInk(shot, Box(*Find(buy + "/Price")));
        EXPECT_GE(Contrast(pillLuminance, ink), 4.5)
            << (affordable ? "affordable" : "unaffordable");
        (affordable ? affordablePills : unaffordablePills).push_back(pillLuminance);
    }
    ASSERT_FALSE(affordablePills.empty());
    ASSERT_FALSE(unaffordablePills.empty());
    EXPECT_GE(Contrast(affordablePills.front(), unaffordablePills.front()), 2.0)
        << "an unaffordable price looks unlike one that can be paid";

    // The song shop's prices alike: 200 is covered, 400 and more are not.
    ASSERT_TRUE(Click("BallShopScreen/Content/DiamondShop/Close_Button"));
    ASSERT_TRUE(Click("BallShopScreen/Content/Header/Back_Button"));
    backend->RunFrames(30);
    ASSERT_TRUE(Click("PlayScreen/Content/Music_Button"));
    backend->RunFrames(240);
    const Shot songs = Render("song-prices");
    Transform& rows = Find("SongsShopScreen/Content/SongList/Viewport/Content")->transform();
    const PixelBox view = Box(*Find("SongsShopScreen/Content/SongList/Viewport"));
    int looked = 0;
    for (int row = 1; row < rows.childCount(); ++row) {
        GameObject& buy = rows.GetChild(row)->GetChild(2)->gameObject();
        const PixelBox box = Box(rows.GetChild(row)->GetChild(2)->GetChild(1)->gameObject());
        if (!buy.activeInHierarchy() || box.y0 < view.y0 || box.y1 > view.y1) {
            continue;  // owned, or scrolled out of sight
        }
        ++looked;
        const auto [pill, ink] = PillAndInk(songs, box);
        EXPECT_GE(Contrast(pill, ink), 4.5) << "song row " << row;
    }
    EXPECT_GE(looked, 2);
}

// The ball shop's preview, grid selection and buttons show the same ball after every
// path through it: a grid click, a look in the sheet, a purchase there, a use there and
// the sheet's close.
TEST_P(ScreenPicturesTest, TheBallShopsPreviewSelectionAndButtonsAgreeAfterEveryPath) {
    diamonds = 1000;
    Launch();
    ReachPlayScreen();
    ASSERT_TRUE(Click("PlayScreen/Content/Skins_Button"));
    backend->RunFrames(30);
    auto* grid = Find("BallShopScreen")->GetComponent<BallShopScreenController>();
    ASSERT_NE(grid, nullptr);
    DemoBall* demo = grid->demoBall;
    ASSERT_NE(demo, nullptr);
    const Renderer* ball = demo->gameObject().GetComponent<Renderer>();
    const std::string sheet = "BallShopScreen/Content/DiamondShop/List/Entry";
    auto previewShows = [&](int skin) { return ball->mesh == demo->allMeshes.at(skin); };
    auto caption = [&](const std::string& button) {
        return Find(button + "/Caption")->GetComponent<Text>()->text;
    };
    auto gridAgreesOn = [&](int skin, const char* path) {
        SCOPED_TRACE(path);
        EXPECT_EQ(grid->currentlySelectedItem(), skin);
        EXPECT_TRUE(previewShows(skin));
        for (int k = 0; k < static_cast<int>(grid->allItems.size()); ++k) {
            const BallShopItem* item = grid->allItems[static_cast<size_t>(k)];
            EXPECT_EQ(item->borderImage->sprite == item->selectedBorder, k == skin) << k;
            const bool owned = Pref(PrefKeys::BallOwned(k)) == 1;
            EXPECT_EQ(item->lockMark->activeSelf(), !owned) << k;
            EXPECT_EQ(item->inUseMark->activeSelf(), k == Pref(PrefKeys::CurrentBall.name)) << k;
        }
        const bool owned = Pref(PrefKeys::BallOwned(skin)) == 1;
        EXPECT_EQ(grid->useButton->gameObject().activeSelf(), owned);
        EXPECT_EQ(grid->unlockUsingVideoButton->gameObject().activeSelf(), !owned);
        if (owned) {
            EXPECT_EQ(caption("BallShopScreen/Content/Use_Button"),
                      skin == Pref(PrefKeys::CurrentBall.name) ? "IN USE" : "USE");
        }
        Render(path);
    };
    gridAgreesOn(0, "opened");
    ASSERT_TRUE(Click("BallShopScreen/Content/Items/Item3"));
    gridAgreesOn(3, "grid click");

    ASSERT_TRUE(Click("BallShopScreen/Content/Diamonds_Button"));
    backend->RunFrames(30);
    ASSERT_TRUE(Click(sheet + "2"));
    EXPECT_TRUE(previewShows(2)) << "a look in the sheet";
    ASSERT_TRUE(Click(sheet + "2/Buy_Button"));
    backend->RunFrames(2);
    EXPECT_EQ(Pref(PrefKeys::CurrentBall.name), 2);
    EXPECT_TRUE(previewShows(2)) << "bought";
    EXPECT_EQ(caption(sheet + "2/Use_Button"), "IN USE");
    EXPECT_EQ(caption(sheet + "0/Use_Button"), "USE");
    ASSERT_TRUE(Click(sheet + "0/Use_Button"));
    backend->RunFrames(2);
    EXPECT_EQ(Pref(PrefKeys::CurrentBall.name), 0);
    EXPECT_TRUE(previewShows(0)) << "used in the sheet";
    EXPECT_EQ(caption(sheet + "0/Use_Button"), "IN USE");
    EXPECT_EQ(caption(sheet + "2/Use_Button"), "USE");
    ASSERT_TRUE(Click(sheet + "2/Use_Button"));
    backend->RunFrames(2);

    ASSERT_TRUE(Click("BallShopScreen/Content/DiamondShop/Close_Button"));
    backend->RunFrames(30);
    gridAgreesOn(2, "sheet closed");
    // The grid's use button now keeps the ball bought rather than undo it.
    ASSERT_TRUE(Click("BallShopScreen/Content/Use_Button"));
    backend->RunFrames(2);
    EXPECT_EQ(Pref(PrefKeys::CurrentBall.name), 2);
}

// Opening the song shop previews the song after the current one: its row is scrolled
// into the list's view (not left under the footer), it alone shows the playing bars, and
// a press that stops it takes the bars away with the stop icon.
TEST_P(ScreenPicturesTest, TheSongShopShowsThePreviewedRowAndItsBarsOnlyWhilePlaying) {
    Launch();
    ReachPlayScreen();
    services->prefs().SetInt(PrefKeys::Music.name, 3);  // the fifth song is previewed
    ASSERT_TRUE(Click("PlayScreen/Content/Music_Button"));
    backend->RunFrames(90);
    const std::string list = "SongsShopScreen/Content/SongList/Viewport";
    Transform& rows = Find(list + "/Content")->transform();
    ASSERT_GE(rows.childCount(), 5);
    const PixelBox view = Box(*Find(list));
    auto barsShown = [&](int row) {
        return rows.GetChild(row)->GetChild(4)->GetChild(3)->gameObject().activeInHierarchy();
    };
    GameObject& previewed = rows.GetChild(4)->gameObject();
    const PixelBox row = Box(previewed);
    EXPECT_GE(row.y0, view.y0 - 1) << "the previewed row is inside the list's view";
    EXPECT_LE(row.y1, view.y1 + 1) << "the previewed row is inside the list's view";
    for (int k = 0; k < rows.childCount(); ++k) {
        EXPECT_EQ(barsShown(k), k == 4) << "row " << k;
    }
    Render("song-shop-previewing");
    auto* panel = previewed.GetComponent<SongShop_Button>();
    ASSERT_TRUE(Click(&panel->clipPlayButton->gameObject()));
    backend->RunFrames(2);
    EXPECT_FALSE(panel->isclipPlaying);
    EXPECT_FALSE(barsShown(4)) << "stopped: no bars beside the play icon";
    Render("song-shop-stopped");
}

INSTANTIATE_TEST_SUITE_P(PhoneScreens, ScreenPicturesTest,
                         ::testing::Values(glm::ivec2(540, 960), glm::ivec2(1080, 2400)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                             return fmt::format("{}x{}", info.param.x, info.param.y);
                         });

}  // namespace
}  // namespace orbitune::testing
