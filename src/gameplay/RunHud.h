#pragma once

#include <cstdint>

namespace orbitune {

// The in-run interface the run's rules write to: score, health, the hit and miss marks,
// the level bar with its three stars, the game-over countdown and the finish totals. The
// interface layer implements it over its widgets; a scene without one skips the writes.
class RunHud {
  public:
    static constexpr int StarCount = 3;

    virtual void ShowScore(int32_t score) = 0;
    // "current/total".
    virtual void ShowHealth(int32_t current, int32_t total) = 0;
    // A hit: the miss mark goes, the perfect mark restarts its appearance.
    virtual void ShowPerfect() = 0;
    // A miss: the perfect mark goes, the miss mark restarts its appearance.
    virtual void ShowMiss() = 0;
    virtual void HidePerfect() = 0;
    virtual void HideMiss() = 0;
    virtual void ShowLevelBar(bool shown) = 0;
    // The level bar's own fill, emptied when a run resets.
    virtual void EmptyLevelBar() = 0;
    // The played fraction in the bar's filler.
    virtual void ShowProgress(float played) = 0;
    // Star `index` (0..2) turns filled; false when it was filled already or is missing.
    virtual bool FillStar(int index) = 0;
    // Every star turns empty again; false when the first star was not filled (nothing to
    // empty) or is missing.
    virtual bool EmptyFilledStars() = 0;
    // The seconds left of the game-over countdown: its number and its ring.
    virtual void ShowCountdown(float secondsLeft) = 0;
    virtual void ShowFinishTotals(int32_t diamonds, int32_t score) = 0;
    // The finish celebration, in real time.
    virtual void CelebrateFinish() = 0;
    // After a level is prepared: the free-ball offer check.
    virtual void OfferReward() = 0;
    // After every change of the stored diamond total.
    virtual void ShowDiamondTotal(int32_t total) = 0;
    // The lost run's way out, as the game-over screen's button takes it: the countdown
    // ran out or a rewarded exit paid out.
    virtual void ExitLostRun() = 0;

  protected:
    ~RunHud() = default;
};

}  // namespace orbitune
