#include "RenderFixture.h"

#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/io/ContentUrl.h"
#include "platform/io/HttpClient.h"
#include "platform/media/VideoPlayer.h"
#include "platform/render/FrameRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "support/TestHttp.h"

namespace orbitune::testing {
namespace {

// The video's pictures reach the screen: a player prepared from the bundled promo plays
// into an interface picture covering the frame, drawn off-screen as the game draws it.
class VideoPictureTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        engine.Provide<HttpClient>(&http);
        engine.Provide<AudioDevice>(&audio);
        backend.AddTicker([this](double seconds) { audio.Advance(seconds); });
        frame = std::make_unique<FrameRenderer>(std::string(ORBITUNE_SOURCE_DIR) + "/assets");
        GameObject* root = engine.scene().CreateObject("Canvas");
        auto* canvas = root->AddComponent<Canvas>();
        canvas->referenceResolution = {kWidth, kHeight};
        root->AddComponent<RectTransform>();
        GameObject* video = engine.scene().CreateObject("Video", &root->transform());
        video->AddComponent<RectTransform>()->StretchToParent();
        picture = video->AddComponent<RawImage>();
        player = video->AddComponent<VideoPlayer>();
        player->targetImage = picture;
    }
    void TearDown() override {
        // The audio device and the client go before the scene that holds the player.
        if (player) {
            player->Stop();
        }
        engine.Provide<AudioDevice>(nullptr);
        engine.Provide<HttpClient>(nullptr);
        frame.reset();
        RenderTest::TearDown();
    }
    // The video decodes on its own thread.
    bool RunUntil(const std::function<bool()>& condition) {
        return condition() || backend.RunUntilWithin(condition);
    }
    Picture Draw() {
        target->Bind();
        frame->Draw(engine.scene(), kWidth, kHeight, 0.0f);
        Picture shot{kWidth, kHeight, target->ReadPixels()};
        Dump(shot);
        return shot;
    }

    HttpClient http{engine.dispatcher(), test::LocalTestHttp()};
    HeadlessAudioDevice audio;
    HeadlessBackend backend{engine};
    std::unique_ptr<FrameRenderer> frame;
    RawImage* picture = nullptr;
    VideoPlayer* player = nullptr;
};

TEST_F(VideoPictureTest, PlayedPicturesAreDrawnWithTheColourTheGeneratorPutThere) {
    player->url =
        FileUrlForFolder(std::string(ORBITUNE_SOURCE_DIR) + "/assets/content/house-ads/videos") +
        "skyline-hop.mp4";
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return player->isPlaying(); }));
    ASSERT_EQ(picture->texture, player->texture());
    EXPECT_EQ(player->info().width, 540);
    const Picture first = Draw();

    // Half a second in, the skyline has moved and the picture was uploaded again.
    ASSERT_TRUE(RunUntil([&] { return player->time() > 0.5 && player->framesShown() > 5; }));
    const Picture later = Draw();
    // The flat green strip along the bottom of every picture.
    const Color ground = Color::FromBytes(46, 196, 120);
    EXPECT_TRUE(PixelIs(later, kWidth / 2, kHeight - 8, ground, 12));
    EXPECT_TRUE(PixelIs(first, kWidth / 2, kHeight - 8, ground, 12));
    int changed = 0;
    for (int y = 0; y < kHeight * 3 / 4; y += 4) {
        for (int x = 0; x < kWidth; x += 4) {
            changed += first.At(x, y) != later.At(x, y);
        }
    }
    EXPECT_GT(changed, 50) << "the drawn picture did not follow the video";
}

}  // namespace
}  // namespace orbitune::testing
