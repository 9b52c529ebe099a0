#pragma once

#include "gameplay/RunHud.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "services/AdRewardTargets.h"

#include <string>
#include <vector>

namespace orbitune {

class Button;
class GameObject;
class Image;
class Pipe;
class Text;

// The game flow: the one component most buttons call. Each operation puts the pieces of a
// run (song clock and lanes, platform, ball, pipe, ads, interface elements) into the state
// the next step needs: starting a run, going on to the next song, leaving a lost run,
// asking for a continue or free diamonds, entering and leaving the song shop. It holds the
// in-run texts and images other components write (all scene-set) and the diamond-total
// notification; the flow's state itself lives in the screens, the run state and the
// preferences store.
class UIManager : public Component, public RunHud, public FreeDiamondsOffer {
  public:
    static inline UIManager* Instance = nullptr;

    // Scene-set references.
    Button* Free_Diamonds_Button = nullptr;
    Button* ChangeName_Back_Button = nullptr;
    Text* Score_Text = nullptr;
    Text* Diamond_Text = nullptr;
    Text* GameOver_CountDown_Text = nullptr;
    Text* gameFinishScreenDiamonds = nullptr;
    Text* gameFinishScreenScore = nullptr;
    Text* songsScreenSongNameText = nullptr;
    Text* healthText = nullptr;
    Image* GameOver_Circle = nullptr;
    Image* LevelBar = nullptr;
    Image* fillerbar = nullptr;
    Image* star1 = nullptr;
    Image* star2 = nullptr;
    Image* star3 = nullptr;
    Image* star1_filled = nullptr;
    Image* star2_filled = nullptr;
    Image* star3_filled = nullptr;
    Image* Perfect_Image = nullptr;
    Image* Miss_Image = nullptr;
    GameObject* finishParticles = nullptr;

    // Raised with the new diamond total in decimal after every change of the total.
    Event<std::string> UpdatePlayerStatsUI;
    // Raised every fifth finished song: the store's review prompt may ask now.
    Event<> ReviewPromptRequested;

    // Button handlers.
    void OnPlay_Button();
    void OnFinishLevel();
    void OnPlayAgain();
    // The finish screen left by the back key: the finished run is cleared as the next-song
    // button clears it, and the current song stays.
    void OnLeaveFinishScreen();
    void OnGameOverButton();
    void OnRestart();
    void OnContinue();
    void OnClick_DoubleButton();
    void OnFreeDiamonds();
    void OnClick_MusicButton();
    void OnClick_Back_MusicPanel();
    void OnShop();
    void OnPlayPause();
    void OnChangeName();
    void OnNameChangeBack();
    void OnLeaderBoard();
    void OnLeaderBoard_Back();
    // Called once a song's audio is loaded; nothing to do.
    void OnOpenFreeSkinShopPanel();

    // Writes "current/total" into the health label.
    void SetHealthText(int currentHealth, int totalHealth);

    // The in-run interface the run's rules write to.
    void ShowScore(int32_t score) override;
    void ShowHealth(int32_t current, int32_t total) override;
    void ShowPerfect() override;
    void ShowMiss() override;
    void HidePerfect() override;
    void HideMiss() override;
    void ShowLevelBar(bool shown) override;
    void EmptyLevelBar() override;
    void ShowProgress(float played) override;
    bool FillStar(int index) override;
    bool EmptyFilledStars() override;
    void ShowCountdown(float secondsLeft) override;
    void ShowFinishTotals(int32_t diamonds, int32_t score) override;
    void CelebrateFinish() override;
    void OfferReward() override;
    void ShowDiamondTotal(int32_t total) override;
    void ExitLostRun() override;
    // A paid-out free-diamonds reward: its button stops taking clicks.
    void EndFreeDiamondsOffer() override;
    // Starts the finish celebration (a real-time routine of this component).
    void ShowFinishParticles();
    // Starts the free-ball offer check (a real-time routine of this component).
    void CheckAndShowRewardOffer();
    // Empties the level bar and its stars.
    void ResetLevelbar();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    // Puts away a finished run: the pipe, the song source, the spawned objects, the ball,
    // the run state, the level bar and the hit labels.
    void ClearFinishedRun();
    Routine FinishCelebration();
    Routine RewardOfferCheck();

    void PlayClick() const;
    void CountReviewTime();
    void ResetDebugTrace();
    void ShowReviewPrompt();
    void AdvanceToNextSong();
};

}  // namespace orbitune
