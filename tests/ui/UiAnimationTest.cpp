/*
 * Runs the interface animations on bare objects and checks scales, positions and texts at chosen
 * moments. Objects are mostly made inactive, given a component and its settings, and only then
 * activated, because activation starts the animation with the values it finds. Time advances only
 * when a test runs frames, so each expected value follows from a frame count. The engine belongs
 * to the fixture, so a test has its own objects and its own clock.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/DynamicScale.h"
#include "ui/LoadingAnimation.h"
#include "ui/MovementAnimation.h"
#include "ui/PlayButtonAnimation.h"
#include "ui/ScaleUpAnimation.h"
#include "ui/ScreenRatioController.h"
#include "ui/TitleAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

constexpr double Frame = 1.0 / 60.0;

// The interface animations on bare objects of an engine, run frame by frame.
class UiAnimationTest : public ::testing::Test {
  protected:
    Engine engine;

    // Pass false when a component needs settings first: the object stays off until the test
    // activates it.
    GameObject* Make(const std::string& name, bool active = true) {
        GameObject* object = engine.scene().CreateObject(name);
        object->AddComponent<RectTransform>();
        object->SetActive(active);
        return object;
    }
    // Adding 0.5 rounds to the nearest frame, so 0.15 s gives 9 frames even if the division comes
    // out just below 9.
    void Run(double seconds) { engine.RunFrames(static_cast<int>(seconds / Frame + 0.5), Frame); }
    float ScaleX(const GameObject* object) const { return object->transform().localScale().x; }

    // Times at which a pulse starts: the scale leaves unit scale upward.
    std::vector<double> BeatStarts(const GameObject* object, double seconds) {
        std::vector<double> starts;
        float before = ScaleX(object);
        for (int f = 1; f <= static_cast<int>(seconds / Frame); ++f) {
            engine.RunFrame(Frame);
            const float now = ScaleX(object);
            // The first bound accepts tiny rounding errors as unit scale, the second ignores them
            // as growth. Later frames of the same rise fail the first bound, so a pulse is counted
            // once.
            if (before <= 1.0001f && now > before + 1e-5f) {
                // Records the beginning of the frame in which the growth appeared: growth seen at
                // f = 31 gives 30 x 1/60 = 0.5 s.
                starts.push_back((f - 1) * Frame);
            }
            before = now;
        }
        return starts;
    }
};

TEST_F(UiAnimationTest, TheTitleBeatsTwiceThenRestsUntilTheNextPair) {
    GameObject* title = Make("Title", false);
    auto* beat = title->AddComponent<TitleAnimation>();
    beat->maxScale = 1.2f;
    beat->duration = 0.25f;
    beat->waitTime = 2.0f;
    title->SetActive(true);
    const std::vector<double> starts = BeatStarts(title, 5.6);
    // A beat takes 0.25 s up and 0.25 s down, so the second starts at 0.5. The next pair starts
    // waitTime later, at 0.5 + 2.0 = 2.5, and the pattern repeats every 2.5 s. The 5.6 s measured
    // just include the beat at 5.5.
    const std::vector<double> expected{0.0, 0.5, 2.5, 3.0, 5.0, 5.5};
    ASSERT_EQ(starts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // A start is known only to the frame, so one and a half frames, 0.025 s, are allowed
        // either way.
        EXPECT_NEAR(starts[i], expected[i], 1.5 * Frame) << "beat " << i;
    }
}

TEST_F(UiAnimationTest, APlayButtonPulseReachesItsPeakAndComesBack) {
    GameObject* button = Make("Play", false);
    auto* pulse = button->AddComponent<PlayButtonAnimation>();
    pulse->maxScale = 1.1f;
    pulse->duration = 0.3f;
    pulse->waitTime = 1.0f;
    button->SetActive(true);
    Run(0.3);
    EXPECT_NEAR(ScaleX(button), 1.1f, 0.01f);
    // Brings the clock to 0.65 s, just past the end of the pulse at 0.6, so that the measuring
    // below begins at unit scale.
    Run(0.35);
    EXPECT_FLOAT_EQ(ScaleX(button), 1.0f);
    // Covers 0.65 to 1.15 s, which holds the pulse due at 1.0 but not the one at 2.0.
    const std::vector<double> next = BeatStarts(button, 0.5);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NEAR(next[0] + 0.65, 1.0, 1.5 * Frame) << "a pulse every waitTime";
    // Hidden, it stops pulsing once the tween under way has ended.
    button->SetActive(false);
    // Ends at about 3.15 s. Had the pulses gone on, one begun at 3.0 would be halfway up, so unit
    // scale shows that they stopped.
    Run(2.0);
    EXPECT_FLOAT_EQ(ScaleX(button), 1.0f);
}

TEST_F(UiAnimationTest, AScaleInGrowsFromZeroAfterItsDelay) {
    GameObject* card = Make("Card", false);
    // Set before the activation, since the scale the object has then is the one the animation ends
    // at.
    card->transform().SetLocalScale(glm::vec3(2.0f));
    auto* scaleIn = card->AddComponent<ScaleUpAnimation>();
    // The delay is in milliseconds, while the duration below is in seconds.
    scaleIn->delay = 200;
    scaleIn->duration = 0.3f;
    scaleIn->animationType = Ease::OutQuad;
    card->SetActive(true);
    EXPECT_EQ(ScaleX(card), 0.0f);
    Run(0.15);
    EXPECT_EQ(ScaleX(card), 0.0f) << "still waiting";
    // Now at 0.4 s, 0.2 s into the growth. OutQuad gives 1 - (1/3)^2 = 8/9 of the way, about 1.78
    // of 2.0.
    Run(0.25);
    EXPECT_GT(ScaleX(card), 0.5f);
    Run(0.3);
    EXPECT_FLOAT_EQ(ScaleX(card), 2.0f);
}

// The first showing sets the scale to zero and the hiding comes before any growth, so the second
// showing starts from zero and also ends there.
TEST_F(UiAnimationTest, AScaleInShownAgainDuringItsDelayEndsAtZero) {
    GameObject* card = Make("Card", false);
    auto* scaleIn = card->AddComponent<ScaleUpAnimation>();
    scaleIn->delay = 300;
    scaleIn->duration = 0.2f;
    card->SetActive(true);
    Run(0.1);
    card->SetActive(false);
    Run(0.05);
    card->SetActive(true);
    // Far longer than the 0.3 s delay and 0.2 s duration together, so the zero is the final scale
    // and not a wait.
    Run(1.5);
    EXPECT_FLOAT_EQ(ScaleX(card), 0.0f);
}

TEST_F(UiAnimationTest, TheRatioClassFollowsTheScreenShape) {
    struct Case {
        int width, height, sceneValue, expected;
    };
    // Height over width decides: 1920/1080 and 960/540 are 1.78 and give 0, 2400/1080 is 2.22 and
    // gives 1. The ratios 2.0 and 0.56 match neither and return the scene value, for which 5 is
    // used because no class has that number.
    for (const Case& c : {Case{1080, 1920, 5, 0}, Case{1080, 2400, 5, 1}, Case{1080, 2160, 5, 5},
                          Case{540, 960, 5, 0}, Case{1920, 1080, 5, 5}}) {
        EXPECT_EQ(ScreenRatioController::RatioClass(c.width, c.height, c.sceneValue), c.expected)
            << c.width << "x" << c.height;
    }
    // On a 9:20 screen a ratio-scaled element takes the second scale.
    HeadlessDevice device(1080, 2400, &engine.time());
    engine.Provide<Device>(&device);
    GameObject* root = Make("Canvas", false);
    root->AddComponent<ScreenRatioController>();
    GameObject* ball = engine.scene().CreateObject("Ball", &root->transform());
    // The ratio class is the index into this list, so class 1 picks 1.15.
    ball->AddComponent<DynamicScale>()->allRatioScales = {glm::vec3(1.0f), glm::vec3(1.15f)};
    root->SetActive(true);
    engine.RunFrame(Frame);
    EXPECT_EQ(ScreenRatioController::Instance->currentRatio, 1);
    EXPECT_FLOAT_EQ(ScaleX(ball), 1.15f);
    // The device is local to this test while the engine lives on in the fixture. The engine is
    // therefore shut down while the device still exists, and its pointer is cleared before the
    // device goes.
    engine.Shutdown();
    engine.Provide<Device>(nullptr);
}

TEST_F(UiAnimationTest, TheLoadingDotsGrowToThreeThenStartAgain) {
    GameObject* label = Make("LoadingText", false);
    label->AddComponent<Text>()->text = "Please wait";
    auto* dots = label->AddComponent<LoadingAnimation>();
    label->SetActive(true);
    // Taken before any frame has run: activation alone has already replaced "Please wait".
    std::vector<std::string> seen{label->GetComponent<Text>()->text};
    for (int second = 1; second <= 5; ++second) {
        Run(1.0);
        seen.push_back(label->GetComponent<Text>()->text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Loading", "Loading.", "Loading..", "Loading...",
                                              "Loading", "Loading."}));
    // A second start runs beside the first; a stop ends only the newer one.
    dots->StartLoadingAnimation();
    dots->StopLoadingAnimation();
    const std::string before = label->GetComponent<Text>()->text;
    Run(1.0);
    EXPECT_NE(label->GetComponent<Text>()->text, before) << "the first routine goes on";
    label->SetActive(false);
    const std::string hidden = label->GetComponent<Text>()->text;
    // Two steps cannot hide a routine that is still running, because the texts repeat only every
    // four.
    Run(2.0);
    EXPECT_EQ(label->GetComponent<Text>()->text, hidden);
}

TEST_F(UiAnimationTest, ASlideCoversAShareOfTheRemainingWayEachFrame) {
    GameObject* bar = Make("Highlight", false);
    auto* slide = bar->AddComponent<MovementAnimation>();
    slide->startingPosition = {-700.0f, 0.0f, 0.0f};
    slide->destinationPosition = {360.0f, 20.0f, 0.0f};
    slide->duration = 6.0f;
    slide->showAnimationOnEnable = true;
    bar->SetActive(true);
    auto* rect = bar->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, -700.0f);
    engine.RunFrame(Frame);
    // One frame covers 6 x 1/60 of the way.
    EXPECT_NEAR(rect->anchoredPosition.x, -700.0f + 0.1f * 1060.0f, 0.5f);
    // Each frame leaves 0.9 of the way, so after 180 more frames the rest of the 1060 units is far
    // below the 0.1 allowed.
    Run(3.0);
    EXPECT_FALSE(slide->isMoving());
    EXPECT_NEAR(rect->anchoredPosition.x, 360.0f, 0.1f);
    EXPECT_NEAR(rect->anchoredPosition.y, 20.0f, 0.1f);

    // A destination off the z = 0 plane is never reached.
    slide->destinationPosition = {0.0f, 0.0f, 0.5f};
    slide->ShowAnimation();
    // Long enough for x and y to arrive, so what keeps the slide moving is the 0.5 left in z.
    Run(5.0);
    EXPECT_TRUE(slide->isMoving());
}

}  // namespace
}  // namespace orbitune::testing
