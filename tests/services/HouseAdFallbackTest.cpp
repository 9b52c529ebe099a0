#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/BannerAd.h"
#include "services/InAppAdsLoader.h"
#include "services/InterstitialAd.h"
#include "support/ShopScene.h"

#include <gtest/gtest.h>

namespace orbitune::testing {
namespace {

// The shipped game with an ad network that fills nothing: the house ads stand in.
class HouseAdFallbackTest : public ShopScene {};

TEST_F(HouseAdFallbackTest, WithoutNetworkAdsTheHouseAdsCarryARunFromStartToFinish) {
    overrides = {"ads.fillRate=0"};
    Launch();
    const HouseAdsAssembly& house = scene->houseAds;

    // The network's banner failed at start: the house banner rotates in its place.
    ASSERT_TRUE(RunUntil([&] { return house.banner->adsObject->activeInHierarchy(); }));

    // The house interstitial turns ready 20 s after its first load.
    InterstitialAd& ad = *house.interstitial;
    ASSERT_TRUE(RunFramesUntil([&] { return ad.GetAdStatus(); }, 2400));
    const std::string firstVideo = ad.videoPlayer->url;

    ASSERT_TRUE(Click("PlayScreen/Content/Play_Button"));
    ASSERT_TRUE(RunUntil([&] { return scene->song->isPlaying(); }));
    backend->RunFrames(30);
    LogCapture log;
    // To the song's end: the clock moved close to it.
    scene->song->SetTime(scene->song->clip()->length() * 0.9995);
    ASSERT_TRUE(RunFramesUntil([&] { return Shown(Screen::GameFinishScreen); }, 30));

    // The network has no interstitial, so the house one comes up: part one, its video
    // playing.
    ASSERT_TRUE(RunUntil([&] { return ad.isShown(); }));
    EXPECT_TRUE(log.Contains("Interstitial ad is not ready yet."));
    EXPECT_EQ(ad.shownPhase(), 0);
    ASSERT_TRUE(RunUntil([&] { return ad.videoPlayer->framesShown() > 10; }))
        << ad.videoPlayer->framesShown() << " frames shown";

    // Under it, the finish screen carries the feed's video view, playing without sound.
    InAppAdsLoader& feed = *house.feedView;
    EXPECT_TRUE(feed.gameObject().activeInHierarchy());
    ASSERT_TRUE(RunUntil([&] { return feed.videoPlayer->isPlaying(); }));
    EXPECT_TRUE(feed.videoPlayer->muted);
    EXPECT_FALSE(feed.adNameText->text.empty());
    EXPECT_NE(feed.adNameText->text.front(), '"') << "the name is shown as text, not as JSON";

    // Skip leads to the end card, close hides it and prepares the next record.
    ASSERT_TRUE(RunUntil([&] { return ad.skipButton->activeInHierarchy(); }));
    ASSERT_TRUE(Click(ad.skipButton));
    EXPECT_EQ(ad.shownPhase(), 1);
    EXPECT_TRUE(ad.interstitialAdPartTwo->activeInHierarchy());
    ASSERT_TRUE(RunUntil([&] { return ad.closeButton->activeInHierarchy(); }));
    ASSERT_TRUE(Click(ad.closeButton));
    EXPECT_FALSE(ad.isShown());
    EXPECT_FALSE(ad.GetAdStatus()) << "the next record is loading";
    EXPECT_NE(ad.videoPlayer->url, firstVideo);

    // Leaving the finish screen stops the feed's video.
    ASSERT_TRUE(Click("GameFinishScreen/Content/Next_Button"));
    ASSERT_TRUE(RunUntil([&] { return !Shown(Screen::GameFinishScreen); }));
    EXPECT_FALSE(feed.gameObject().activeInHierarchy());
    EXPECT_FALSE(feed.videoPlayer->isPlaying());
}

}  // namespace
}  // namespace orbitune::testing
