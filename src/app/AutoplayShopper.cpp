/*
 * Buys the cheapest unowned song the balance covers by pressing the game's own buttons, and prints
 * each purchase. Presses and frames go through callbacks handed to the constructor; prices come
 * from the scene's catalogue, the balance and owned flags from the preferences.
 */
#include "app/AutoplayShopper.h"

#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "scene/GameScene.h"
#include "ui/SongShop_Button.h"
#include "ui/SongsShop.h"

#include <cstdio>
#include <optional>

namespace orbitune {
namespace {

constexpr const char* MusicButtonPath = "PlayScreen/Content/Music_Button";
constexpr const char* SongShopBackPath = "SongsShopScreen/Content/Header/Back_Button";
constexpr const char* SongListPath = "SongsShopScreen/Content/SongList";

}  // namespace

AutoplayShopper::AutoplayShopper(GameScene& scene, PlayerPrefs& prefs, Click click,
                                 ClickButton clickButton, RunFrames runFrames)
    : _scene(scene),
      _prefs(prefs),
      _click(std::move(click)),
      _clickButton(std::move(clickButton)),
      _runFrames(std::move(runFrames)) {}

int AutoplayShopper::Balance() const {
    return ReadPref(_prefs, PrefKeys::Diamond);
}

void AutoplayShopper::Report(const std::string& item, int price) const {
    std::printf("purchase: item=%s price=%d via=diamonds balance=%d\n", item.c_str(), price,
                Balance());
    std::fflush(stdout);
}

bool AutoplayShopper::BuySong() {
    if (!_click(MusicButtonPath)) {
        return false;
    }
    _runFrames(3);
    GameObject* list = _scene.layout.Find(SongListPath);
    SongsShop* shop = list ? list->GetComponent<SongsShop>() : nullptr;
    const auto& records = _scene.catalogue->allLevelData;
    std::optional<int> cheapest;
    // A missing list or shop leaves the pointer null, so the loop is skipped and the search ends
    // with no song.
    for (int i = 0; shop && i < shop->panelCount(); ++i) {
        const int cost = records[static_cast<size_t>(i)].Cost;
        const bool owned = _prefs.GetInt(PrefKeys::SongOwned(i), 0) == 1;
        // The strict comparison keeps the first song on a tie: with 300 diamonds and unowned songs
        // at 500, 200 and 200, the second one wins.
        if (!owned && cost <= Balance() &&
            (!cheapest || cost < records[static_cast<size_t>(*cheapest)].Cost)) {
            cheapest = i;
        }
    }
    if (!cheapest) {
        _click(SongShopBackPath);
        return false;
    }
    const int price = records[static_cast<size_t>(*cheapest)].Cost;
    GameObject& panel = shop->PanelAt(*cheapest)->gameObject();
    Button* buy = panel.transform().GetChild(2)->gameObject().GetComponent<Button>();
    const int before = Balance();
    // A press alone proves nothing; the owned flag must read 1 afterwards, or the shop is left and
    // the attempt fails.
    if (!buy || !_clickButton(*buy) || _prefs.GetInt(PrefKeys::SongOwned(*cheapest), 0) != 1) {
        _click(SongShopBackPath);
        return false;
    }
    // Adds what really left the balance, not the listed price.
    _paid += before - Balance();
    Report("song:" + std::to_string(*cheapest), price);
    return true;
}

void AutoplayShopper::BuyBall() {}

}  // namespace orbitune
