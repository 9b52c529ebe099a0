#include "platform/Display.h"
#include "platform/GameObject.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/LaunchedGame.h"
#include "ui/SettingRow.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
};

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

INSTANTIATE_TEST_SUITE_P(PhoneScreens, ScreenPicturesTest,
                         ::testing::Values(glm::ivec2(540, 960), glm::ivec2(1080, 2400)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                             return fmt::format("{}x{}", info.param.x, info.param.y);
                         });

}  // namespace
}  // namespace orbitune::testing
