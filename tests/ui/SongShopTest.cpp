#include "content/Loader.h"
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/ads/AdNetwork.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "services/NetworkAdManager.h"
#include "support/ShopScene.h"
#include "ui/SongShop_Button.h"
#include "ui/SongsShop.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

namespace orbitune::testing {
namespace {

constexpr const char* ShopList = "SongsShopScreen/Content/SongList";
// An unaffordable price in light ink on a slate pill, an affordable one dark on cyan.
const Color Greyed = Color::FromBytes(201, 206, 221);
const Color Affordable = Color::FromBytes(11, 16, 38);

// The shipped song shop, opened through the play screen's music button.
class SongShopTest : public ShopScene {
  protected:
    // Stays null until OpenShop has run; the panel helpers dereference it without a check.
    SongsShop* shop = nullptr;

    void OpenShop() {
        ASSERT_TRUE(Click("PlayScreen/Content/Music_Button"));
        ASSERT_TRUE(Shown(Screen::SongsShopScreen));
        shop = Find(ShopList)->GetComponent<SongsShop>();
        ASSERT_NE(shop, nullptr);
        // The preview of the next song starts one frame after the opening.
        backend->RunFrames(2);
    }
    void LeaveShop() {
        ASSERT_TRUE(Click("SongsShopScreen/Content/Header/Back_Button"));
        ASSERT_TRUE(Shown(Screen::PlayScreen));
    }
    GameObject* Panel(int i) const { return &shop->PanelAt(i)->gameObject(); }
    GameObject* Part(int i, int child) const {
        return &Panel(i)->transform().GetChild(child)->gameObject();
    }
    GameObject* PreviewPart(int i, int child) const {
        return &Part(i, 4)->transform().GetChild(child)->gameObject();
    }
    bool PreviewShownActive(int i) const {
        return !PreviewPart(i, 1)->activeSelf() && PreviewPart(i, 2)->activeSelf();
    }
    Button* BuyButton(int i) const { return Part(i, 2)->GetComponent<Button>(); }
    Text* Price(int i) const {
        return Part(i, 2)->transform().GetChild(1)->gameObject().GetComponent<Text>();
    }
    Image* DiamondIcon(int i) const {
        return Part(i, 2)->transform().GetChild(0)->gameObject().GetComponent<Image>();
    }
    GameObject* PreviewButton(int i) const { return PreviewPart(i, 0); }
    // The ownership key of the song at catalogue position i.
    std::string Owned(int i) const { return PrefKeys::SongOwned(Record(i).Name); }
    const NewLevelData& Record(int i) const {
        return scene->catalogue->allLevelData[static_cast<size_t>(i)];
    }
    // After a purchase or a play: the song's own level is up on the play screen.
    void ExpectSongLoaded(int i) {
        ASSERT_TRUE(RunUntil([&] {
            return Shown(Screen::PlayScreen) && scene->levelGenerator->currentLevelData &&
                   scene->levelGenerator->currentLevelData->Name == Record(i).Name;
        }));
        EXPECT_EQ(Pref("Music"), i);
    }
};

TEST_F(SongShopTest, FreshInstallShowsTheFirstSongPlayableAndOffersTheOthers) {
    Launch();
    ASSERT_FALSE(services->prefs().HasKey(Owned(0)));
    OpenShop();
    ASSERT_EQ(shop->panelCount(), scene->catalogue->OfferedCount());
    EXPECT_EQ(Pref(Owned(0)), 1);
    for (int i = 0; i < shop->panelCount(); ++i) {
        SCOPED_TRACE("panel " + std::to_string(i));
        const bool owned = i == 0;
        EXPECT_EQ(Part(i, 5)->activeSelf(), owned) << "play";
        EXPECT_EQ(Part(i, 2)->activeSelf(), !owned) << "buy";
        EXPECT_EQ(Part(i, 3)->activeSelf(), !owned) << "free";
        EXPECT_EQ(Part(i, 8)->activeSelf(), !owned) << "not-owned marker";
        EXPECT_EQ(Panel(i)->GetComponent<SongShop_Button>()->songsNameText->text, Record(i).Name);
        EXPECT_EQ(Price(i)->text, std::to_string(Record(i).Cost));
    }
    // "Music" 0: the opening previews song 1, named in the header, through the preview
    // player.
    EXPECT_TRUE(PreviewShownActive(1));
    EXPECT_EQ(scene->ui->songsScreenSongNameText->text, Record(1).Name);
    EXPECT_TRUE(RunUntil([&] { return scene->preview->isPlaying(); }));
    ASSERT_NE(scene->preview->clip(), nullptr);
    EXPECT_GT(scene->preview->clip()->length(), 1.0);
    // The album pictures come from the content folder.
    EXPECT_TRUE(RunUntil([&] {
        for (int i = 0; i < shop->panelCount(); ++i) {
            if (!Panel(i)->GetComponent<SongShop_Button>()->albumImage->texture) {
                return false;
            }
        }
        return true;
    }));
}

TEST_F(SongShopTest, BuyingNeedsExactlyThePriceAndChargesOnce) {
    Launch();
    const int price = Record(1).Cost;
    ASSERT_GT(price, 0);
    SetDiamonds(price - 1);
    OpenShop();
    EXPECT_FALSE(BuyButton(1)->interactable);
    EXPECT_EQ(Price(1)->color, Greyed);
    EXPECT_EQ(DiamondIcon(1)->color, Greyed);
    EXPECT_FALSE(Click(Part(1, 2))) << "one diamond short";
    backend->RunFrames(40);
    EXPECT_EQ(Pref(Owned(1)), 0);
    EXPECT_EQ(Diamonds(), price - 1);

    // The balance reaches the price while the shop is open: the same frame's prices follow.
    SetDiamonds(price);
    backend->RunFrames(1);
    EXPECT_TRUE(BuyButton(1)->interactable);
    EXPECT_EQ(Price(1)->color, Affordable);
    ASSERT_TRUE(Click(Part(1, 2)));
    EXPECT_EQ(Pref(Owned(1)), 1);
    EXPECT_EQ(Diamonds(), 0);
    ExpectSongLoaded(1);
}

TEST_F(SongShopTest, ASecondPressOfBuyChargesNothing) {
    Launch();
    const int price = Record(1).Cost;
    SetDiamonds(2 * price);
    OpenShop();
    ASSERT_TRUE(Click(Part(1, 2)));
    ASSERT_TRUE(Click(Part(1, 2))) << "still shown and affordable until the shop reopens";
    EXPECT_EQ(Pref(Owned(1)), 1);
    EXPECT_EQ(Diamonds(), price);
    ExpectSongLoaded(1);
    EXPECT_EQ(Diamonds(), price);
}

// The key and the new balance go to the file together: a game killed between two
// commits would keep the song without its price, or the price without the song.
TEST_F(SongShopTest, APurchaseReachesTheStoreInOneTransaction) {
    Launch();
    SetDiamonds(Record(1).Cost);
    OpenShop();
    EXPECT_EQ(CommitsOfClick(Part(1, 2)), 1);
    EXPECT_EQ(Pref(Owned(1)), 1);
    EXPECT_EQ(Diamonds(), 0);
    ExpectSongLoaded(1);
}

TEST_F(SongShopTest, ASongOfCostZeroIsAlwaysAffordableAndFree) {
    Launch();
    scene->catalogue->allLevelData[2].Cost = 0;
    ASSERT_EQ(Diamonds(), 0);
    OpenShop();
    EXPECT_TRUE(BuyButton(2)->interactable);
    EXPECT_EQ(Price(2)->text, "0");
    ASSERT_TRUE(Click(Part(2, 2)));
    EXPECT_EQ(Pref(Owned(2)), 1);
    EXPECT_EQ(Diamonds(), 0);
    ExpectSongLoaded(2);
}

TEST_F(SongShopTest, PreviewsToggleAcrossPanelsAndTheReopenStopsTheActiveOne) {
    Launch();
    OpenShop();
    ASSERT_TRUE(PreviewShownActive(1));
    // The preview is heard before another one is pressed, so the switch takes place from a playing
    // clip.
    ASSERT_TRUE(RunUntil([&] { return scene->preview->isPlaying(); }));

    // Another panel's preview turns the first one off.
    LogCapture log;
    ASSERT_TRUE(Click(PreviewButton(3)));
    EXPECT_FALSE(PreviewShownActive(1));
    EXPECT_TRUE(PreviewShownActive(3));
    EXPECT_EQ(SongManager::Instance->clipIndex, 3);
    EXPECT_EQ(scene->ui->songsScreenSongNameText->text, Record(3).Name);
    EXPECT_TRUE(log.Contains("Loading Clip..."));
    // Without this wait the silence expected after the next press could just mean that the clip
    // had not started yet.
    ASSERT_TRUE(RunUntil([&] { return scene->preview->isPlaying(); }));

    // Its own button again: stopped and shown idle.
    ASSERT_TRUE(Click(PreviewButton(3)));
    EXPECT_FALSE(PreviewShownActive(3));
    EXPECT_FALSE(scene->preview->isPlaying());

    // Back to song 1's preview; leaving keeps it marked, the reopen toggles it off.
    ASSERT_TRUE(Click(PreviewButton(1)));
    ASSERT_TRUE(RunUntil([&] { return scene->preview->isPlaying(); }));
    LeaveShop();
    EXPECT_TRUE(scene->preview->isPlaying()) << "a preview that plays goes on playing";
    // Previewing does not change the selected song, so "Music" is still 0 and the opening again
    // turns to song 1. Its preview is already active, so the same toggle that would start it stops
    // it.
    OpenShop();
    EXPECT_FALSE(PreviewShownActive(1));
    EXPECT_FALSE(scene->preview->isPlaying());
}

// The opening previews the song after the selected one and wraps round: with 10 songs, index 9 is
// followed by 0.
TEST_F(SongShopTest, OnTheLastSongTheOpeningPreviewsTheFirst) {
    Launch();
    const int last = scene->catalogue->OfferedCount() - 1;
    // Has to be stored before the opening, which picks the song to preview from it.
    WritePref(services->prefs(), PrefKeys::Music, last);
    OpenShop();
    EXPECT_TRUE(PreviewShownActive(0));
    EXPECT_EQ(SongManager::Instance->clipIndex, 0);
    EXPECT_EQ(scene->ui->songsScreenSongNameText->text, Record(0).Name);
}

TEST_F(SongShopTest, AFreeSongIsUnlockedByAWatchedVideoOnly) {
    Launch();
    OpenShop();
    ads::AdNetwork& network = services->adNetwork();
    const void* firstVideo = scene->ads->rewardedAd.get();

    // Closed before the payout: nothing.
    network.ScriptShow(ads::AdFormat::Rewarded, ads::ShowOutcome::CloseBeforePayout());
    LogCapture log;
    ASSERT_TRUE(Click(Part(2, 3)));
    EXPECT_TRUE(log.Contains("Sending BOUGHT_SONG_ADS with index of 2"));
    AdvanceAds(20.0);
    backend->RunFrames(10);
    EXPECT_EQ(Pref(Owned(2)), 0);
    EXPECT_EQ(Pref("Music"), 0);
    EXPECT_TRUE(Shown(Screen::SongsShopScreen));

    // A new video loads; watched to its end it unlocks, selects and loads the song.
    for (int i = 0; i < 30 && scene->ads->rewardedAd.get() == firstVideo; ++i) {
        AdvanceAds(1.0);
    }
    ASSERT_TRUE(Click(Part(2, 3)));
    // The show is posted to the network's thread.
    network.WaitUntilIdle();
    ASSERT_TRUE(network.shownAd());
    AdvanceAds(20.0);
    EXPECT_EQ(Pref(Owned(2)), 1);
    EXPECT_EQ(Diamonds(), 0);
    ExpectSongLoaded(2);
    ASSERT_TRUE(Click("PlayScreen/Content/Play_Button"));
    EXPECT_TRUE(Shown(Screen::GamePlayScreen));
    backend->RunFrames(30);
    EXPECT_TRUE(scene->song->isPlaying());
}

}  // namespace
}  // namespace orbitune::testing
