#include "autoplay/AutoplayBot.h"
#include "data/PrefKeys.h"
#include "platform/Camera.h"
#include "platform/Display.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Transform.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiClick.h"
#include "platform/ui/UiInput.h"
#include "scene/GameScene.h"
#include "support/LaunchedGame.h"
#include "themes/ColorSetData.h"
#include "themes/ThemeAssets.h"
#include "ui/ViewController.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orbitune::testing {
namespace {

namespace fs = std::filesystem;

constexpr int Width = 540;
constexpr int Height = 960;

// Contrast as the web's accessibility guidelines define it: relative luminance of linear
// sRGB, and (lighter + 0.05) / (darker + 0.05).
double Linear(int byte) {
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const std::array<int, 3>& rgb) {
    return 0.2126 * Linear(rgb[0]) + 0.7152 * Linear(rgb[1]) + 0.0722 * Linear(rgb[2]);
}

double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The HUD's labels and icons are large: the smallest, the health label, is 30 pixels of
// bold type in the 540 x 960 window, the icons are solid shapes. For large text and for
// the graphics a player needs to read a control the guidelines ask 3:1 (normal body text
// would need 4.5:1).
constexpr double MinimumContrast = 3.0;

// What the eye compares a letter or icon against: the pixels right around its strokes.
// Two pixels is a third of a stroke of the smallest label, so it is what touches the
// shape, not the picture somewhere beside it.
constexpr int SurroundPixels = 2;

struct Picture {
    std::vector<std::uint8_t> rgba;

    std::array<int, 3> At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * Width + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

// One label or icon of the HUD, by its path in the layout.
struct HudElement {
    const char* path;
    Screen screen;
};

const HudElement kElements[] = {
    {"GamePlayScreen/Content/Health/healthText", Screen::GamePlayScreen},
    {"GamePlayScreen/Content/Health/Icon", Screen::GamePlayScreen},
    {"GamePlayScreen/Content/Score_Text", Screen::GamePlayScreen},
    {"GamePlayScreen/Content/Pause_Button/Icon", Screen::GamePlayScreen},
    {"PlayScreen/Content/SongTitle", Screen::PlayScreen},
    {"PlayScreen/Content/SongBest", Screen::PlayScreen},
    {"PlayScreen/Content/Settings_Button/Icon", Screen::PlayScreen},
};

// The worst an element was seen at, over the frames looked at.
struct Worst {
    // The element against what is drawn around it, as the player sees it.
    double shown = 1e9;
    // The element's own colour against the scene alone there: what it would be with no
    // outline, shadow or backdrop of its own.
    double bare = 1e9;
    int frame = -1;
    int frames = 0;
};

struct Measure {
    double shown = 0.0;
    double bare = 0.0;
    int core = 0;
};

// One moment drawn four ways: as shown, the scene alone (no interface), the interface
// alone over black, and that again without the elements measured. The last two tell
// how much of each pixel an element covers, whatever it is drawn over.
struct Moment {
    Picture full;
    Picture scene;
    Picture ui;
    Picture uiWithout;
};

// How much of a pixel the element covers (0..1): how far the interface alone moved
// from what it is without the element, toward the element's own colour.
double Coverage(const Moment& moment, int x, int y, const std::array<int, 3>& own) {
    const auto with = moment.ui.At(x, y);
    const auto without = moment.uiWithout.At(x, y);
    double moved = 0.0;
    double full = 0.0;
    for (size_t c = 0; c < 3; ++c) {
        moved += (with[c] - without[c]) * double(own[c] - without[c]);
        full += double(own[c] - without[c]) * double(own[c] - without[c]);
    }
    return full < 1.0 ? 0.0 : std::clamp(moved / full, 0.0, 1.0);
}

// A backdrop of two colours is read against each: the contrast that a tenth of the
// surround falls below, so a ring under part of a label counts, a stray pixel does not.
double LowTenth(std::vector<double>& values) {
    if (values.empty()) {
        return 0.0;
    }
    auto at = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 10);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

Measure MeasureElement(const GameObject& element, const Moment& moment) {
    const auto colourBytes = element.GetComponent<Graphic>()->color.ToBytes();
    const std::array<int, 3> own{colourBytes[0], colourBytes[1], colourBytes[2]};
    const UiRect rect = element.GetComponent<RectTransform>()->ViewportRect();
    // Rows of the pictures run from the top; an outline reaches a little outside.
    const int margin = 8;
    const int x0 = std::max(0, static_cast<int>(rect.min.x * Width) - margin);
    const int x1 = std::min(Width - 1, static_cast<int>(rect.max().x * Width) + margin);
    const int y0 = std::max(0, static_cast<int>((1.0f - rect.max().y) * Height) - margin);
    const int y1 = std::min(Height - 1, static_cast<int>((1.0f - rect.min.y) * Height) + margin);
    const int w = x1 - x0 + 1;
    std::vector<double> cover;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            cover.push_back(Coverage(moment, x, y, own));
        }
    }
    auto at = [&](int x, int y) { return cover[static_cast<size_t>((y - y0) * w + (x - x0))]; };

    // Its colour as shown: the pixels it wholly covers.
    Measure measure;
    double ownShown = 0.0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (at(x, y) > 0.9) {
                ++measure.core;
                ownShown += Luminance(moment.full.At(x, y));
            }
        }
    }
    if (measure.core == 0) {
        return measure;
    }
    ownShown /= measure.core;
    // Its surround: pixels it does not cover next to its edge (where it covers half).
    std::vector<double> shown;
    std::vector<double> bare;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (at(x, y) > 0.1) {
                continue;
            }
            bool nearEdge = false;
            for (int dy = -SurroundPixels; dy <= SurroundPixels && !nearEdge; ++dy) {
                for (int dx = -SurroundPixels; dx <= SurroundPixels && !nearEdge; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    nearEdge = nx >= x0 && nx <= x1 && ny >= y0 && ny <= y1 && at(nx, ny) >= 0.5;
                }
            }
            if (nearEdge) {
                shown.push_back(Contrast(ownShown, Luminance(moment.full.At(x, y))));
                bare.push_back(Contrast(Luminance(own), Luminance(moment.scene.At(x, y))));
            }
        }
    }
    measure.shown = LowTenth(shown);
    measure.bare = LowTenth(bare);
    return measure;
}

// The game as it ships, headless, drawn off-screen at the window's size: a first launch
// whose run starts on one colour set, played by the bot through the real input path.
class HudContrastTest : public LaunchedGameTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        for (const auto& entry : fs::directory_iterator(ORBITUNE_TEST_BINARY_DIR)) {
            if (entry.path().filename().string().starts_with(PicturePrefix())) {
                fs::remove(entry.path());
            }
        }
        overrides = {"ads.fillRate=0", "houseAds.interstitials=[]"};
        Launch();
    }

    void BeforeBuild() override {
        // The platform takes the next set of the list when the level is set up.
        services->prefs().SetInt(PrefKeys::ColorSetIndex, GetParam() - 1);
        std::string error;
        renderer =
            OffscreenRenderer::Create(*engine, Width, Height, settings.assetsDir(), error, -1);
        if (!renderer) {
            GTEST_SKIP() << "No EGL device: " << error;
        }
        engine->Provide<Display>(renderer.get());
    }

    // The renderer goes after the scene it draws and before the services.
    void TearDown() override {
        if (engine) {
            engine->Shutdown();
        }
        backend.reset();
        scene.reset();
        renderer.reset();
        LaunchedGameTest::TearDown();
    }

    Picture Render() {
        renderer->RenderFrame(0.0f);
        return Picture{renderer->ReadPixels()};
    }

    // The HUD's elements measured at the moment the frames have reached.
    void Look(Screen screen) {
        Moment moment;
        moment.full = Render();
        scene->layout.canvas->SetEnabled(false);
        moment.scene = Render();
        scene->layout.canvas->SetEnabled(true);
        std::vector<Camera*> cameras;
        for (Camera* camera : engine->scene().FindObjectsOfType<Camera>()) {
            if (camera->enabled()) {
                camera->SetEnabled(false);
                cameras.push_back(camera);
            }
        }
        moment.ui = Render();
        std::vector<Graphic*> measured;
        std::vector<const HudElement*> elements;
        for (const HudElement& element : kElements) {
            if (element.screen == screen) {
                elements.push_back(&element);
            }
        }
        for (const HudElement* element : elements) {
            GameObject* object = scene->layout.Find(element->path);
            ASSERT_NE(object, nullptr) << element->path;
            Graphic* graphic = object->GetComponent<Graphic>();
            ASSERT_NE(graphic, nullptr) << element->path;
            if (graphic->enabled()) {
                graphic->SetEnabled(false);
                measured.push_back(graphic);
            }
        }
        moment.uiWithout = Render();
        for (Graphic* graphic : measured) {
            graphic->SetEnabled(true);
        }
        for (Camera* camera : cameras) {
            camera->SetEnabled(true);
        }
        for (const HudElement* element : elements) {
            GameObject* object = scene->layout.Find(element->path);
            if (!object->activeInHierarchy()) {
                continue;
            }
            const Measure measure = MeasureElement(*object, moment);
            if (measure.core < 12) {
                continue;  // nothing of it drawn (an empty title)
            }
            Worst& worst = worsts[element->path];
            ++worst.frames;
            worst.bare = std::min(worst.bare, measure.bare);
            if (measure.shown < worst.shown) {
                worst.shown = measure.shown;
                worst.frame = static_cast<int>(backend->framesRun());
                worstPictures[element->path] = moment.full;
            }
        }
    }

    void Keep(const std::string& path, const Picture& picture) {
        std::string name = path;
        std::replace(name.begin(), name.end(), '/', '.');
        std::string error;
        WritePng((fs::path(ORBITUNE_TEST_BINARY_DIR) / (PicturePrefix() + name + ".png")).string(),
                 Width, Height, picture.rgba, error);
    }

    // The focus frame round a button of the play screen, as keys show it: its light band
    // stands out from its dark rims, and one of the two from the scene around the frame,
    // whatever the colour set paints behind it.
    void LookAtTheFocusFrame(Button& button) {
        UiInput* input = scene->layout.input;
        input->Focus(&button);
        backend->RunFrame();
        ASSERT_TRUE(input->focusShown());
        const Picture picture = Render();
        const Transform& bars = input->focusFrame()->transform();
        // Bar 0 is the dark top bar, bar 4 the light band inside it.
        const UiRect rim =
            bars.GetChild(0)->gameObject().GetComponent<RectTransform>()->ViewportRect();
        const UiRect band =
            bars.GetChild(4)->gameObject().GetComponent<RectTransform>()->ViewportRect();
        const int x = static_cast<int>(band.center().x * Width);
        const auto row = [](float viewportY) {
            return std::clamp(static_cast<int>((1.0f - viewportY) * Height), 0, Height - 1);
        };
        const double light = Luminance(picture.At(x, row(band.center().y)));
        const double dark = Luminance(picture.At(x, row(rim.max().y) + 1));
        const double around = Luminance(picture.At(x, row(rim.max().y) - 4));
        EXPECT_GE(Contrast(light, dark), 7.0) << "colour set " << GetParam();
        EXPECT_GE(std::max(Contrast(light, around), Contrast(dark, around)), MinimumContrast)
            << "colour set " << GetParam();
        std::printf("set %d focus frame: band %.2f to rim, %.2f and %.2f to the scene\n",
                    GetParam(), Contrast(light, dark), Contrast(light, around),
                    Contrast(dark, around));
    }

    // The pictures of the worst moments are kept in the build folder under this prefix.
    std::string PicturePrefix() const { return fmt::format("hud-contrast-{}-", GetParam()); }

    std::unique_ptr<OffscreenRenderer> renderer;
    std::map<std::string, Worst> worsts;
    std::map<std::string, Picture> worstPictures;
};

// The play screen with its song title, then a run until its first rings have flown past
// the HUD: every label and icon keeps its contrast against what is behind it.
TEST_P(HudContrastTest, HudLabelsAndIconsKeepTheirContrastOverTheScene) {
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    backend->RunFrames(45);
    if (GameObject* offer = scene->layout.Find("FreeRewardPopUp/Content/Offer");
        offer && offer->activeInHierarchy()) {
        ASSERT_TRUE(Click("FreeRewardPopUp/Content/Offer/Card/Close_Button"));
        backend->RunFrames(30);
    }
    for (int i = 0; i < 6; ++i) {
        backend->RunFrames(10);
        Look(Screen::PlayScreen);
    }
    Button* play = scene->layout.FindButton("PlayScreen/Content/Play_Button");
    ASSERT_NE(play, nullptr);
    LookAtTheFocusFrame(*play);
    ASSERT_TRUE(UiClick::ClickButton(*backend, *play));
    ASSERT_TRUE(scene->view->IsShown(Screen::GamePlayScreen));

    // A ring sweeps across the top of the view in a few frames once it has passed the
    // ball: every frame is looked at from a judgement until the ring has gone by.
    AutoplayBot bot(*scene, *backend, true);
    int lastJudged = 0;
    int sinceJudgement = 1000;
    // The first colour changer, wholly in the next set's ball colour, is the brightest ring.
    for (int frame = 0; frame < 4000 && (bot.tally().colorChanges < 1 || sinceJudgement < 60);
         ++frame) {
        bot.BeforeFrame();
        backend->RunFrame();
        bot.AfterFrame();
        if (bot.tally().judged() != lastJudged) {
            lastJudged = bot.tally().judged();
            sinceJudgement = 0;
        }
        if (sinceJudgement++ < 60 || frame % 10 == 0) {
            Look(Screen::GamePlayScreen);
        }
    }
    ASSERT_GE(bot.tally().colorChanges, 1) << "the run did not get past its first colour change";
    // The frames looked at did put a bright ring behind the white labels: bare, they would
    // not have been readable there, so what passes below passes by the labels' own look.
    EXPECT_LT(worsts["GamePlayScreen/Content/Score_Text"].bare, MinimumContrast);
    EXPECT_LT(worsts["GamePlayScreen/Content/Health/healthText"].bare, MinimumContrast);

    for (const HudElement& element : kElements) {
        const Worst& worst = worsts[element.path];
        EXPECT_GT(worst.frames, 0) << element.path << " was never seen";
        EXPECT_GE(worst.shown, MinimumContrast)
            << element.path << " on colour set " << GetParam() << " at frame " << worst.frame
            << " (without its outline or backdrop: " << worst.bare << ")";
        if (worst.shown < MinimumContrast) {
            Keep(element.path, worstPictures[element.path]);
        }
        std::printf("set %d %-45s shown %.2f bare %.2f (%d frames)\n", GetParam(), element.path,
                    worst.shown, worst.bare, worst.frames);
    }
}

int ColourSetCount() {
    const ThemeAssets theme =
        ThemeAssets::Load(std::string(ORBITUNE_SOURCE_DIR) + "/assets/themes");
    return theme.colorSets ? theme.colorSets->Count() : 0;
}

INSTANTIATE_TEST_SUITE_P(EveryColourSet, HudContrastTest, ::testing::Range(0, ColourSetCount()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return fmt::format("Set{}", info.param);
                         });

}  // namespace
}  // namespace orbitune::testing
