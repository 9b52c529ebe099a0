#include "support/ShopScene.h"

#include "data/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "platform/io/PlayerPrefs.h"

#include <cstdint>

namespace orbitune::testing {

void ShopScene::Launch(bool fresh) {
    LaunchedGame::Launch(fresh);
    if (HasFatalFailure()) {
        return;
    }
    ReachPlayScreen();
    if (HasFatalFailure()) {
        return;
    }
    // A rewarded video loaded, for the free unlocks.
    AdvanceAds(2.0);
}

int ShopScene::CommitsOfClick(GameObject* object) {
    // The store commits each frame's writes as one transaction on its own thread: settle what
    // came before, click, then count the commits the click's writes took.
    PlayerPrefs& prefs = services->prefs();
    if (!prefs.WaitForWrites()) {
        return -1;
    }
    const int64_t before = prefs.commitCount();
    const bool clicked = Click(object).clicked;
    if (!clicked || !prefs.WaitForWrites()) {
        return -1;
    }
    return static_cast<int>(prefs.commitCount() - before);
}

void ShopScene::SetDiamonds(int diamonds) {
    GameManager::instance->IncreaseDiamond(diamonds - Diamonds());
}

}  // namespace orbitune::testing
