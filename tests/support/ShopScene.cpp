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
    // Registered after the services' own frame-end commit, so each entry follows it.
    std::vector<int64_t> atFrameEnd;
    const ListenerId listener = engine->onFrameEnd.AddListener(
        [&] { atFrameEnd.push_back(services->prefs().commitCount()); });
    const bool clicked = Click(object).clicked;
    engine->onFrameEnd.RemoveListener(listener);
    if (!clicked || atFrameEnd.size() < 2) {
        return -1;
    }
    return static_cast<int>(atFrameEnd.back() - atFrameEnd[atFrameEnd.size() - 2]);
}

void ShopScene::SetDiamonds(int diamonds) {
    GameManager::instance->IncreaseDiamond(diamonds - Diamonds());
}

}  // namespace orbitune::testing
