#pragma once

#include "support/LaunchedGame.h"

namespace orbitune::testing {

// The launched game brought to the play screen of a fresh install (the free-ball offer
// closed), with a rewarded video loaded. Ads run on a manual clock: AdvanceAds moves it.
class ShopScene : public LaunchedGameTest {
  protected:
    ShopScene() { manualAdClock = true; }

    // Builds the game over the store of dataDir (kept from an earlier build when
    // `fresh` is false) and runs it to the play screen.
    void Launch(bool fresh = true);
    // Clicks like Click and returns how many transactions the store committed in the frame
    // of the release, whose handlers did the click's work; -1 when nothing was clicked.
    int CommitsOfClick(GameObject* object);
    void SetDiamonds(int diamonds);
};

}  // namespace orbitune::testing
