#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/ads/ShownAd.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "scene/HouseAdsAssembly.h"
#include "ui/UiLayoutBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

// The game's layout alone, built on a phone screen of the given size.
struct Layout {
    explicit Layout(glm::ivec2 screen) : device(screen.x, screen.y, nullptr) {
        engine.Provide<Device>(&device);
        UiLayoutBuilder builder(engine.scene());
        layout = builder.BuildFile(
            std::filesystem::path(ORBITUNE_SOURCE_DIR) / "assets/ui/layout.json", {});
    }
    ~Layout() { engine.Shutdown(); }

    // The buttons under a node, shown or not (a screen's buttons as they lie, whatever
    // state shows which of them).
    std::vector<Button*> Buttons(const std::string& path) const {
        GameObject* node = layout.Find(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? node->GetComponentsInChildren<Button>(true) : std::vector<Button*>{};
    }
    static UiRect Place(const Button& button) {
        return button.gameObject().GetComponent<RectTransform>()->ViewportRect();
    }
    static std::string Name(const Button& button) {
        std::string name = button.gameObject().name;
        for (const Transform* t = button.transform().parent(); t && t->parent(); t = t->parent()) {
            name = t->gameObject().name + "/" + name;
        }
        return name;
    }

    Engine engine;
    HeadlessDevice device;
    UiLayout layout;
};

// Buttons of a scrolling list show only in its viewport: that is where they lie.
UiRect Shown(const Button& button) {
    if (const auto* list = button.gameObject().GetComponentInParent<ScrollRect>()) {
        const RectTransform* view =
            list->viewport ? list->viewport : list->gameObject().GetComponent<RectTransform>();
        return view->ViewportRect();
    }
    return Layout::Place(button);
}

class TapThroughTest : public ::testing::TestWithParam<glm::ivec2> {};

// Neither banner (the ad network's nor the house one) lies over a button of any screen or
// pop-up: the banner's strip is its own.
TEST_P(TapThroughTest, NoButtonLiesUnderTheBannerStrip) {
    Layout l(GetParam());
    ASSERT_TRUE(l.layout.ok());
    const float network =
        ads::AdLayout::BannerRect({"", ads::AdSize::Banner(), ads::AdPosition::Bottom}).w;
    const float strip = std::max(network, HouseAdsAssembly::BannerRect.w);
    int checked = 0;
    for (GameObject* top : {l.layout.root}) {
        for (int i = 0; i < top->transform().childCount(); ++i) {
            const std::string screen = top->transform().GetChild(i)->gameObject().name;
            for (const Button* button : l.Buttons(screen)) {
                EXPECT_GE(Shown(*button).min.y, strip - 1e-4f)
                    << Layout::Name(*button) << " lies under the banner";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 40);
}

// What comes by itself after a screen (the play screen once a lost run's countdown ends or
// a finished song's next one is ready, the end of a run, the free-ball offer on the play
// screen) has no button where one of the screen before lay: a tap meant for the old
// button, come a little late, lands on nothing.
TEST_P(TapThroughTest, ScreensThatFollowByThemselvesKeepTheirButtonsApart) {
    Layout l(GetParam());
    ASSERT_TRUE(l.layout.ok());
    struct Follows {
        const char* before;
        const char* after;
    };
    const Follows pairs[] = {
        {"GameOverScreen/Content", "PlayScreen/Content"},
        {"GameFinishScreen/Content", "PlayScreen/Content"},
        {"GamePlayScreen/Content", "GameOverScreen/Content"},
        {"GamePlayScreen/Content", "GameFinishScreen/Content"},
        {"PlayScreen/Content", "FreeRewardPopUp/Content/Offer"},
    };
    // Canvas units are a 1080-wide screen's: about 1.5 mm on a phone.
    const float apart = 20.0f / 1080.0f;
    for (const Follows& pair : pairs) {
        for (const Button* old : l.Buttons(pair.before)) {
            const UiRect was = Layout::Place(*old);
            for (const Button* next : l.Buttons(pair.after)) {
                const UiRect is = Layout::Place(*next);
                const float gapX = std::max(is.min.x - was.max().x, was.min.x - is.max().x);
                const float gapY = std::max(is.min.y - was.max().y, was.min.y - is.max().y);
                const float aspect = static_cast<float>(GetParam().y) / GetParam().x;
                EXPECT_TRUE(gapX >= apart || gapY * aspect >= apart)
                    << Layout::Name(*next) << " lies where " << Layout::Name(*old) << " was";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneScreens, TapThroughTest,
                         ::testing::Values(glm::ivec2(540, 960), glm::ivec2(540, 1200)),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" +
                                    std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace orbitune::testing
