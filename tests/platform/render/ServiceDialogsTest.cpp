/*
 * Brings up the review sheet and the consent form through their services, draws each off screen,
 * and checks the colours at chosen points of the layout. The services answer through the engine's
 * dispatcher, so a test makes a request, runs a frame, and only then uses the result. Capture then
 * runs the scene, saves the picture and returns its pixels. Points are given as fractions of the
 * viewport, worked out from the card's place and size.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/consent/ConsentFormView.h"
#include "platform/consent/ConsentInformation.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/review/ReviewService.h"
#include "platform/review/ReviewSheet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace orbitune {
namespace {

constexpr int Width = 540;
constexpr int Height = 960;

// The dialogs of the review and consent stand-ins, drawn as the game draws a frame, and
// kept as PNGs in the build folder for a look by eye.
class ServiceDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.Provide<Device>(&device);
        std::string error;
        renderer = OffscreenRenderer::Create(engine, Width, Height,
                                             std::string(ORBITUNE_SOURCE_DIR) + "/assets", error);
        if (!renderer) {
            GTEST_SKIP() << "No EGL device: " << error;
        }
    }
    // The renderer was created on the engine, so it goes before the engine shuts down. This also
    // runs after a skip, when the pointer is null and reset does nothing.
    void TearDown() override {
        renderer.reset();
        engine.Shutdown();
    }

    // The engine frames come first so that the scene's updates have taken in what the test just
    // set; the drawing itself then advances nothing.
    std::vector<std::uint8_t> Capture(const std::string& name) {
        backend.RunFrames(3);
        renderer->RenderFrame(0.0f);
        const std::string file = std::string(ORBITUNE_TEST_BINARY_DIR) + "/" + name + ".png";
        EXPECT_TRUE(renderer->CaptureFramePng(file));
        return renderer->ReadPixels();
    }

    // The colour at a point given in viewport fractions (origin bottom left).
    static std::array<int, 3> At(const std::vector<std::uint8_t>& rgba, float x, float y) {
        const int px = static_cast<int>(x * Width);
        // Rows come from the top.
        const int row = static_cast<int>((1.0f - y) * Height);
        // Four bytes a pixel, row after row: the point (0.5, 0.5) is column 270 of row 480, so its
        // index is (480 * 540 + 270) * 4 = 1037880. x must stay below 1 and y above 0, or the
        // index runs into the next row or past the end.
        const size_t i = (static_cast<size_t>(row) * Width + static_cast<size_t>(px)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    static bool Near(std::array<int, 3> got, std::array<int, 3> want) {
        for (size_t c = 0; c < 3; ++c) {
            // The limit applies to each channel by itself, and a difference of exactly 12 still
            // passes.
            if (std::abs(got[c] - want[c]) > 12) {
                return false;
            }
        }
        return true;
    }

    Engine engine;
    HeadlessBackend backend{engine};
    HeadlessDevice device{Width, Height, nullptr};
    std::unique_ptr<OffscreenRenderer> renderer;
};

TEST_F(ServiceDialogsTest, TheReviewSheetShowsTheChosenStars) {
    review::ReviewService service(engine.dispatcher(), {});
    engine.Provide<review::ReviewService>(&service);
    engine.scene().CreateObject("ReviewSheet")->AddComponent<review::ReviewSheet>();
    AsyncOp<review::ReviewRequestResult> request = service.RequestReviewFlow();
    // The request is answered during a frame. The assertion below also guards the dereference of
    // info in the launch call.
    backend.RunFrame();
    ASSERT_TRUE(request.IsDone() && request.Result().info);
    service.LaunchReviewFlow(*request.Result().info);
    service.SetStars(4);
    const auto picture = Capture("review-sheet");

    // Stars: card 0.08..0.92 wide, the row 0.08..0.92 of it, five equal cells.
    const float rowY = 0.32f + 0.36f * (0.32f + 0.13f);
    // Cell centres are taken within the row and then within the card: star 1 gives 0.08 + 0.84 *
    // 0.164 = 0.218 and star 5 gives 0.782. With rowY at 0.482 the samples hit the middle of each
    // cell.
    auto starX = [](int star) { return 0.08f + 0.84f * (0.08f + 0.84f * (star - 0.5f) / 5.0f); };
    EXPECT_TRUE(Near(At(picture, starX(1), rowY), {255, 196, 40}));
    EXPECT_TRUE(Near(At(picture, starX(4), rowY), {255, 196, 40}));
    // Four stars were set, so the fifth is the first to keep the unlit grey.
    EXPECT_TRUE(Near(At(picture, starX(5), rowY), {190, 192, 204}));
    EXPECT_TRUE(Near(At(picture, 0.83f, 0.32f + 0.36f * 0.155f), {61, 132, 255}));
}

TEST_F(ServiceDialogsTest, TheConsentFormOffersBothAnswers) {
    consent::ConsentInformation information(engine.dispatcher(), {"required", "", ""});
    engine.Provide<consent::ConsentInformation>(&information);
    engine.scene().CreateObject("ConsentForm")->AddComponent<consent::ConsentFormView>();
    std::shared_ptr<consent::ConsentForm> form;
    information.Update({}, [](auto) {});
    backend.RunFrame();
    information.LoadForm([&](auto loaded, auto) { form = loaded; });
    // The callback hands over the form during this frame; `form` keeps it alive while it is shown
    // and captured.
    backend.RunFrame();
    ASSERT_NE(form, nullptr);
    form->Show([](auto) {});
    const auto picture = Capture("consent-form");

    // Card 0.24..0.76 high; Consent at 0.20..0.32 of it, blue; the refusal below, grey.
    EXPECT_TRUE(Near(At(picture, 0.2f, 0.24f + 0.52f * 0.26f), {61, 132, 255}));
    EXPECT_TRUE(Near(At(picture, 0.3f, 0.24f + 0.52f * 0.11f), {226, 228, 236}));
    EXPECT_TRUE(Near(At(picture, 0.12f, 0.5f), {250, 250, 252}));
}

}  // namespace
}  // namespace orbitune
