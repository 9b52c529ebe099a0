/*
 * Works the song and ball shops through their own buttons, choosing items from the stored diamond
 * balance and ownership flags. A purchase takes the cheapest unowned item the balance covers; a
 * video unlock goes ahead only when the balance covers no unowned item, and takes the dearest.
 * Success is judged by the ownership flag reading 1 afterwards, and then one line is printed. Each
 * path begins with a button of the play screen, so that screen must be showing. A song path that
 * succeeds does not press Back, while a ball path that has opened its shop ends by pressing it.
 */
#include "autoplay/AutoplayShopper.h"

#include "autoplay/AutoplayClicker.h"
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "platform/FrameDriver.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/ads/RewardedAd.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "scene/GameScene.h"
#include "services/NetworkAdManager.h"
#include "ui/Shop.h"
#include "ui/ShopButton.h"
#include "ui/SongShop_Button.h"
#include "ui/SongsShop.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace orbitune {
namespace {

constexpr const char* MusicButtonPath = "PlayScreen/Content/Music_Button";
constexpr const char* SongShopBackPath = "SongsShopScreen/Content/Header/Back_Button";
constexpr const char* SongListPath = "SongsShopScreen/Content/SongList";
constexpr const char* SkinsButtonPath = "PlayScreen/Content/Skins_Button";
constexpr const char* DiamondsButtonPath = "BallShopScreen/Content/Diamonds_Button";
constexpr const char* DiamondListPath = "BallShopScreen/Content/DiamondShop/List";
constexpr const char* DiamondListClosePath = "BallShopScreen/Content/DiamondShop/Close_Button";
constexpr const char* BallShopBackPath = "BallShopScreen/Content/Header/Back_Button";
const std::string BallShopItemPath = "BallShopScreen/Content/Items/Item";
constexpr const char* UnlockByVideoPath = "BallShopScreen/Content/UnlockUsingVideo_Button";
// The longest a rewarded video may take to be ready, and to pay once watched.
constexpr std::chrono::seconds kVideoLimit{20};

}  // namespace

AutoplayShopper::AutoplayShopper(GameScene& scene, PlayerPrefs& prefs,
                                 const AutoplayClicker& clicker, FrameDriver& backend)
    : _scene(scene), _prefs(prefs), _clicker(clicker), _backend(backend) {}

// Read afresh on each call, so the difference between a call before a click and one after it is
// what the click cost.
int AutoplayShopper::Balance() const {
    return ReadPref(_prefs, PrefKeys::Diamond);
}

void AutoplayShopper::Report(const std::string& item, int price, const char* via) const {
    // The line says what the file holds: the store's thread has written the purchase's frame.
    _prefs.WaitForWrites(std::chrono::seconds(5));
    std::printf("purchase: item=%s price=%d via=%s balance=%d\n", item.c_str(), price, via,
                Balance());
    // Flushed so that a program reading the output through a pipe gets the line now, not when the
    // buffer fills.
    std::fflush(stdout);
}

// True means a song was bought and the caller has to wait for the play screen again. False means
// nothing was bought: either the shop button could not be clicked, or Back was pressed to leave
// the shop.
bool AutoplayShopper::BuySong() {
    if (!_clicker.Click(MusicButtonPath)) {
        return false;
    }
    _backend.RunFrames(3);
    GameObject* list = _scene.layout.Find(SongListPath);
    SongsShop* shop = list ? list->GetComponent<SongsShop>() : nullptr;
    const auto& records = _scene.catalogue->allLevelData;
    std::optional<int> cheapest;
    // One index serves the panel, the record and the ownership key, so the three must stay in the
    // same order. Without a shop the loop never runs and nothing is chosen, so the shop pointer is
    // valid past the check below.
    for (int i = 0; shop && i < shop->panelCount(); ++i) {
        const int cost = records[static_cast<size_t>(i)].Cost;
        const bool owned = _prefs.GetInt(SongsDataUpdater::OwnedKey(i), 0) == 1;
        // A cost equal to the balance still counts as payable, and a tie keeps the earlier song.
        // With 250 diamonds and unowned costs of 300, 200 and 200, index 1 is chosen.
        if (!owned && cost <= Balance() &&
            (!cheapest || cost < records[static_cast<size_t>(*cheapest)].Cost)) {
            cheapest = i;
        }
    }
    if (!cheapest) {
        _clicker.Click(SongShopBackPath);
        return false;
    }
    const int price = records[static_cast<size_t>(*cheapest)].Cost;
    GameObject& panel = shop->PanelAt(*cheapest)->gameObject();
    // The button is found by its place among the panel's children: 2 is the diamond purchase, 3
    // the video unlock. Reordering the panel's children would make the shopper press something
    // else.
    Button* buy = panel.transform().GetChild(2)->gameObject().GetComponent<Button>();
    const int before = Balance();
    // A click that went through is not proof of a purchase, so the flag is read as well. There is
    // no waiting loop here, unlike after a video.
    if (!buy || !_clicker.ClickButton(*buy) ||
        _prefs.GetInt(SongsDataUpdater::OwnedKey(*cheapest), 0) != 1) {
        _clicker.Click(SongShopBackPath);
        return false;
    }
    // Adds the real drop in the balance, not the listed price: from 250 to 50 adds 200.
    _paid += before - Balance();
    Report("song:" + std::to_string(*cheapest), price);
    return true;
}

// Runs frames until a rewarded ad can be shown, or gives up once the limit has passed. The limit
// is in real time, because headless frames do not keep pace with the clock.
bool AutoplayShopper::WaitForRewardedVideo() const {
    const auto until = std::chrono::steady_clock::now() + kVideoLimit;
    auto ready = [] {
        // Looked up again on each poll, since the manager or its ad may not exist yet when the
        // wait starts.
        const NetworkAdManager* ads = NetworkAdManager::Instance;
        return ads && ads->rewardedAd && ads->rewardedAd->CanShowAd();
    };
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        _backend.RunFrame();
        // Keeps a headless run from racing through frames while real time hardly moves: at 2 ms a
        // poll, 20 seconds allow at most about 10,000 frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Waits for the ownership flag and not for the ad's end, as the reward may be stored some frames
// after the ad has closed.
bool AutoplayShopper::WaitUntilOwned(const std::string& key) const {
    const auto until = std::chrono::steady_clock::now() + kVideoLimit;
    while (_prefs.GetInt(key, 0) != 1) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        _backend.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool AutoplayShopper::UnlockSongByVideo() {
    // The video is awaited before the shop is opened, so a timeout leaves the play screen as it
    // was.
    if (!WaitForRewardedVideo() || !_clicker.Click(MusicButtonPath)) {
        return false;
    }
    _backend.RunFrames(3);
    GameObject* list = _scene.layout.Find(SongListPath);
    SongsShop* shop = list ? list->GetComponent<SongsShop>() : nullptr;
    const auto& records = _scene.catalogue->allLevelData;
    std::optional<int> priciest;
    for (int i = 0; shop && i < shop->panelCount(); ++i) {
        const bool owned = _prefs.GetInt(SongsDataUpdater::OwnedKey(i), 0) == 1;
        if (!owned && records[static_cast<size_t>(i)].Cost <= Balance()) {
            // Drops a dearer song picked earlier in the loop. With 100 diamonds and unowned costs
            // of 400 and 90, the 400 is picked first, then the 90 clears it and the shop is left
            // without a video.
            priciest.reset();  // one it can pay for: no video
            break;
        }
        if (!owned && (!priciest || records[static_cast<size_t>(i)].Cost >
                                        records[static_cast<size_t>(*priciest)].Cost)) {
            priciest = i;
        }
    }
    Button* free =
        priciest
            ? shop->PanelAt(*priciest)->transform().GetChild(3)->gameObject().GetComponent<Button>()
            : nullptr;
    // Scrolled to, as a player scrolls the list to a song further down.
    auto* scroll = list->GetComponent<ScrollRect>();
    auto* row =
        priciest ? shop->PanelAt(*priciest)->gameObject().GetComponent<RectTransform>() : nullptr;
    if (scroll && row) {
        scroll->ScrollIntoView(*row);
        // The list gets two frames to take its new position before the button in that row is
        // clicked.
        _backend.RunFrames(2);
    }
    if (!free || !_clicker.ClickButton(*free)) {
        _clicker.Click(SongShopBackPath);
        return false;
    }
    _clicker.WaitOutAd();
    if (!WaitUntilOwned(SongsDataUpdater::OwnedKey(*priciest))) {
        _clicker.Click(SongShopBackPath);
        return false;
    }
    // The price is 0 and the paid total stays unchanged, since no diamonds were spent.
    Report("song:" + std::to_string(*priciest), 0, "video");
    return true;
}

void AutoplayShopper::UnlockBallByVideo() {
    GameObject* list = _scene.layout.Find(DiamondListPath);
    Shop* prices = list ? list->GetComponent<Shop>() : nullptr;
    // Prices are read from the list while the play screen is still showing, so the early returns
    // below have no screen to close.
    if (!prices || !WaitForRewardedVideo()) {
        return;
    }
    std::optional<int> priciest;
    for (int i = 0; i < list->transform().childCount(); ++i) {
        const bool owned = _prefs.GetInt(PrefKeys::BallOwned(i), 0) == 1;
        if (!owned && prices->PriceOf(i) <= Balance()) {
            return;  // one it can pay for: no video
        }
        if (!owned && (!priciest || prices->PriceOf(i) > prices->PriceOf(*priciest))) {
            priciest = i;
        }
    }
    if (!priciest || !_clicker.Click(SkinsButtonPath)) {
        return;
    }
    _backend.RunFrames(2);
    // The item has to be selected before the unlock button is pressed; if its click fails, the
    // second is not tried. Index 3 gives a path ending in "Item3".
    if (_clicker.Click(BallShopItemPath + std::to_string(*priciest)) &&
        _clicker.Click(UnlockByVideoPath)) {
        _clicker.WaitOutAd();
        if (WaitUntilOwned(PrefKeys::BallOwned(*priciest))) {
            Report("ball:" + std::to_string(*priciest), 0, "video");
        }
    }
    // Pressed whether or not the unlock worked, because the caller goes on with the play screen's
    // buttons.
    _clicker.Click(BallShopBackPath);
}

// Through the ball shop screen's diamond list; bought with diamonds, the skin is put to use.
void AutoplayShopper::BuyBall() {
    GameObject* list = _scene.layout.Find(DiamondListPath);
    Shop* shop = list ? list->GetComponent<Shop>() : nullptr;
    if (!shop) {
        return;
    }
    std::optional<int> cheapest;
    for (int i = 0; i < list->transform().childCount(); ++i) {
        const bool owned = _prefs.GetInt(PrefKeys::BallOwned(i), 0) == 1;
        // The same choice as for songs: the cheapest payable skin, the earlier one on a tie.
        if (!owned && shop->PriceOf(i) <= Balance() &&
            (!cheapest || shop->PriceOf(i) < shop->PriceOf(*cheapest))) {
            cheapest = i;
        }
    }
    if (!cheapest || !_clicker.Click(SkinsButtonPath)) {
        return;
    }
    _backend.RunFrames(2);
    if (_clicker.Click(DiamondsButtonPath)) {
        _backend.RunFrames(3);
        auto* entry =
            list->transform().GetChild(*cheapest)->gameObject().GetComponent<ShopButton>();
        Button* buy = entry ? entry->BuyButton() : nullptr;
        const int before = Balance();
        if (buy && _clicker.ClickButton(*buy) &&
            _prefs.GetInt(PrefKeys::BallOwned(*cheapest), 0) == 1) {
            _paid += before - Balance();
            Report("ball:" + std::to_string(*cheapest), shop->PriceOf(*cheapest));
        }
        // The list is closed before the shop behind it, in reverse order of opening, even when
        // nothing was bought.
        _clicker.Click(DiamondListClosePath);
    }
    _clicker.Click(BallShopBackPath);
}

}  // namespace orbitune
