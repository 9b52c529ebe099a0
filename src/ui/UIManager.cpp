/*
 * Carries the player from one run to the next: the button handlers put the run, ball, song and
 * interface into a known state, then switch screen or load music. OnPlay_Button starts a run,
 * while ClearFinishedRun and OnGameOverButton put away a finished or a lost one. The writing
 * methods for the in-run interface are offered to other code as a role from Awake on, and pass
 * over scene references that are null. The handlers use Player, AudioManager and Loader instances
 * unchecked, so these must exist before a button is pressed.
 */
#include "ui/UIManager.h"

#include "content/Loader.h"
#include "content/SongsDataUpdater.h"
#include "data/DiskDebugTextController.h"
#include "data/PrefKeys.h"
#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/Plateform.h"
#include "gameplay/Player.h"
#include "gameplay/Run.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AnalyticsController.h"
#include "services/NetworkAdManager.h"
#include "ui/RewardPanel.h"
#include "ui/ViewController.h"

#include <fmt/format.h>

#include <array>

namespace orbitune {
namespace {

constexpr int ReviewPromptEvery = 5;
constexpr int RewardOfferEvery = 4;
constexpr double RewardOfferDelayMs = 500.0;
constexpr double CelebrationDelayMs = 500.0;
constexpr double CelebrationLengthMs = 4000.0;
constexpr float RestartCountdownSeconds = 4.0f;
// A quarter of the ring per second fits the four-second countdown: 4.0 s left gives 4.0 * 0.25 =
// 1.0, a full ring, and 2.0 s gives half.
constexpr float CountdownRingPerSecond = 0.25f;

// A null element is passed over, so callers need no check of their own for references the scene
// did not set.
void SetShown(const Component* element, bool shown) {
    if (element) {
        element->gameObject().SetActive(shown);
    }
}

void PlaySound(int slot) {
    AudioManager::instance->Sound(slot);
}

// Off and on again, so the element's appearance restarts.
void Restart(const Component* element) {
    SetShown(element, false);
    SetShown(element, true);
}

}  // namespace

void UIManager::Awake() {
    // A later instance takes over from an earlier one.
    Instance = this;
    // Other code reaches this component through these two roles instead of the class itself. Both
    // have to be withdrawn in OnDestroy, or the engine would go on handing out a destroyed object.
    ProvideRole<RunHud>(engine(), this);
    ProvideRole<FreeDiamondsOffer>(engine(), this);
}

void UIManager::Start() {
    // No drag turns the ball before the first run starts.
    Player::Instance->SetEnabled(false);
}

void UIManager::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
    WithdrawRole<RunHud>(engine(), this);
    WithdrawRole<FreeDiamondsOffer>(engine(), this);
}

// --- shared steps ---

void UIManager::PlayClick() const {
    PlaySound(AudioManager::ButtonClickSlot);
}

// --- a run ---

void UIManager::OnPlay_Button() {
    const Run run(engine());
    ResetDebugTrace();
    Log::Info("Start Playing.");
    LevelGenerator::Instance->ResetCurrentIndex();
    SongManager* song = SongManager::Instance;
    if (song) {
        // The lanes' indices from the last run are cleared before StartSong below. Empty lane
        // slots are skipped, and with no SongManager the rest of the start still runs, only
        // without a song.
        for (Lane* lane : song->lanes) {
            if (lane) {
                lane->spawnIndex = 0;
            }
        }
    }
    run.ShowBanner(true);
    AnalyticsController::Instance->SendSongStartEvent();
    Player::Instance->ChangePlayerSkin();
    if (song) {
        song->StartSong();
    }
    run.ShowTrail(true);
    Player::Instance->SetEnabled(true);
    run.SetPlatformRunning(true);
    run.Start();
    // Set outright, so the run starts at normal speed whatever scale was in force before.
    time().SetTimeScale(1.0f);
    ShowLevelBar(true);
    SetShown(Score_Text, true);
    GameManager::instance->ResetHealth();
    GameManager::instance->StartSongBestRun();
    SetShown(healthText, true);
    run.SetPipeMoving(true);
    run.SwitchScreen(Screen::GamePlayScreen);
    if (Loader::instance->audioSource_clip) {
        Loader::instance->audioSource_clip->Stop();
    }
}

// The stored song index has to move on before LoadMusic: OnPlayAgain makes the same calls without
// that step and gets the same song.
void UIManager::OnFinishLevel() {
    ClearFinishedRun();
    AdvanceToNextSong();
    Loader::instance->LoadMusic();
    SetShown(healthText, false);
}

// The finished song again: the same song loads and leads to the play screen.
void UIManager::OnPlayAgain() {
    ClearFinishedRun();
    Loader::instance->LoadMusic();
    SetShown(healthText, false);
}

void UIManager::OnLeaveFinishScreen() {
    // The back key leaves the finished run for the song shop: the next run, whatever the
    // way to it, starts from a clean run, as after the next-song button.
    ClearFinishedRun();
    SetShown(healthText, false);
}

// Shared by OnFinishLevel, OnPlayAgain and OnLeaveFinishScreen, so each way out of a finished run
// gives one click sound and one step of the review count. The health text is not touched here; the
// three callers hide it afterwards.
void UIManager::ClearFinishedRun() {
    const Run run(engine());
    run.SetPipeMoving(false);
    run.StopSongSource();
    PlayClick();
    HidePerfect();
    run.HideSpawnedObjects();
    ShowLevelBar(false);
    SetShown(Score_Text, false);
    if (finishParticles) {
        finishParticles->SetActive(false);
    }
    run.ParkPlatformObjects();
    // Steering stays off while the ball's angle, the run state and the level bar are put back. The
    // matching call below must stay, since OnPlay_Button does not switch steering on itself.
    run.SetSteering(false);
    run.ResetBallAngle();
    ShowLevelBar(true);
    run.ShowTrail(false);
    run.ResetRunAndPlatform();
    ResetLevelbar();
    run.SetSteering(true);
    HideMiss();
    CountReviewTime();
    ShowLevelBar(false);
}

// The raised count is stored before it is tested: a stored 4 becomes 5, and 5 % 5 is 0, so the
// prompt is requested; 6 to 9 pass and 10 asks again. The banner is hidden first. Without a
// preference store nothing is counted.
void UIManager::CountReviewTime() {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs) {
        return;
    }
    const int32_t reviewTime = ReadPref(*prefs, PrefKeys::ReviewTime) + 1;
    WritePref(*prefs, PrefKeys::ReviewTime, reviewTime);
    if (reviewTime % ReviewPromptEvery != 0) {
        return;
    }
    NetworkAdManager::Instance->HideBannerAd();
    ShowReviewPrompt();
}

void UIManager::ResetDebugTrace() {
    DiskDebugTextController::Instance->ResetCurrentIndex();
}

void UIManager::ShowReviewPrompt() {
    // The store's review prompt is a service of its own, listening here.
    ReviewPromptRequested.Invoke();
}

void UIManager::AdvanceToNextSong() {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs) {
        return;
    }
    // With 12 songs offered, index 4 leads to 5, 11 goes back to 0 and a stale 20 goes to 0 as
    // well. With none offered the result is 0.
    const int32_t music = ReadPref(*prefs, PrefKeys::Music);
    const int offered = SongsDataUpdater::Instance->OfferedCount();
    // Wraps after the last offered song; a stored index beyond the offered songs (a
    // catalogue that shrank) wraps too instead of walking further out of the list.
    const int32_t next = music + 1 >= offered ? 0 : music + 1;
    WritePref(*prefs, PrefKeys::Music, next);
}

// Puts away a lost run and returns to the splash screen; OnRestart and ExitLostRun end here too.
// The countdown and the platform are stopped before the objects are parked and hidden, and the
// screen changes only after the run state, ball and level bar have been reset.
void UIManager::OnGameOverButton() {
    const Run run(engine());
    Log::Info("gameOver Button.");
    PlayClick();
    run.EndCountdown();
    run.SetPlatformRunning(false);
    run.PauseSong();
    run.SetPipeMoving(false);
    run.ParkPlatformObjects();
    run.HideSpawnedObjects();
    ShowLevelBar(false);
    SetShown(Score_Text, false);
    run.StopSongSource();
    run.ResetRunAndPlatform();
    run.ShowTrail(false);
    run.ResetBallAngle();
    ResetLevelbar();
    Player::Instance->SetEnabled(true);
    run.SwitchScreen(Screen::SplashScreen);
    // The lane's timestamps are set again once the run is reset; a platform with no primary lane
    // skips this, but the platform itself must exist.
    if (Plateform::Instance->primaryLane) {
        Plateform::Instance->primaryLane->SetCurrentLevelTimeStamps();
    }
    SetShown(healthText, false);
}

// Marks the run as lost and quiets it, then leaves the click sound, the clearing and the switch of
// screen to OnGameOverButton.
void UIManager::OnRestart() {
    const Run run(engine());
    run.ShowBanner(false);
    run.Lose();
    run.StartCountdown(*this, RestartCountdownSeconds);
    HidePerfect();
    run.PauseSong();
    run.SetSteering(false);
    OnGameOverButton();
}

void UIManager::OnContinue() {
    PlayClick();
    ResetLevelbar();
    // The number differs by offer: 0 for continuing, 1 in OnFreeDiamonds and 2 in
    // OnClick_DoubleButton.
    NetworkAdManager::Instance->ShowRewardedAd(0);
}

void UIManager::OnClick_DoubleButton() {
    NetworkAdManager::Instance->ShowRewardedAd(2);
}

void UIManager::OnFreeDiamonds() {
    NetworkAdManager::Instance->ShowRewardedAd(1);
    PlayClick();
}

// --- the shops ---

void UIManager::OnClick_MusicButton() {
    const Run run(engine());
    PlayClick();
    run.ShowBanner(false);
    run.SetPipeMoving(false);
    SetShown(Diamond_Text, true);
    run.SwitchScreen(Screen::SongsShopScreen);
}

void UIManager::OnClick_Back_MusicPanel() {
    // A clip still downloading for the song shop is dropped when the player leaves it.
    Loader::instance->StopClipDownload();
    PlayClick();
    SetShown(Diamond_Text, false);
}

void UIManager::OnShop() {
    PlayClick();
    SetShown(Diamond_Text, true);
}

void UIManager::OnPlayPause() {
    AudioManager::instance->UnPause(AudioManager::ResumeSlot);
    PlayClick();
    time().SetTimeScale(1.0f);
}

void UIManager::OnChangeName() {
    PlayClick();
    if (ChangeName_Back_Button) {
        ChangeName_Back_Button->interactable = true;
    }
}

void UIManager::OnNameChangeBack() {
    PlayClick();
}

void UIManager::OnLeaderBoard() {
    PlayClick();
}

void UIManager::OnLeaderBoard_Back() {
    PlayClick();
}

void UIManager::OnOpenFreeSkinShopPanel() {}

// --- in-run interface ---

void UIManager::SetHealthText(int currentHealth, int totalHealth) {
    if (healthText) {
        healthText->text = fmt::format("{}/{}", currentHealth, totalHealth);
    }
}

void UIManager::ShowScore(int32_t score) {
    if (Score_Text) {
        Score_Text->text = std::to_string(score);
    }
}

void UIManager::ShowHealth(int32_t current, int32_t total) {
    SetHealthText(current, total);
}

// Perfect and miss share the moment: each call hides the other's image. Restart makes a second
// perfect in a row appear anew although its image is already on.
void UIManager::ShowPerfect() {
    SetShown(Miss_Image, false);
    Restart(Perfect_Image);
}

void UIManager::ShowMiss() {
    SetShown(Perfect_Image, false);
    Restart(Miss_Image);
}

void UIManager::HidePerfect() {
    SetShown(Perfect_Image, false);
}

void UIManager::HideMiss() {
    SetShown(Miss_Image, false);
}

void UIManager::ShowLevelBar(bool shown) {
    SetShown(LevelBar, shown);
}

// Works on the fill of LevelBar itself; ShowProgress and ResetLevelbar write to fillerbar instead.
void UIManager::EmptyLevelBar() {
    if (LevelBar) {
        LevelBar->fillAmount = 0.0f;
    }
}

void UIManager::ShowProgress(float played) {
    if (fillerbar) {
        fillerbar->fillAmount = played;
    }
}

// Swaps the empty star at a zero-based index for its filled one. True comes back only for the call
// that did the swap; an index outside 0 to StarCount - 1, a missing image or a star already filled
// gives false, so a caller can ask repeatedly and react once.
bool UIManager::FillStar(int index) {
    const std::array<Image*, StarCount> empty{star1, star2, star3};
    const std::array<Image*, StarCount> filled{star1_filled, star2_filled, star3_filled};
    if (index < 0 || index >= StarCount) {
        return false;
    }
    Image* star = filled[static_cast<size_t>(index)];
    if (!star || star->gameObject().activeSelf()) {
        return false;
    }
    SetShown(empty[static_cast<size_t>(index)], false);
    SetShown(star, true);
    return true;
}

// The first empty star stands for all three: while it shows, no star counts as filled and nothing
// is done. This relies on stars being filled from index 0 upwards.
bool UIManager::EmptyFilledStars() {
    if (!star1 || star1->gameObject().activeSelf()) {
        return false;
    }
    for (Image* empty : {star1, star2, star3}) {
        SetShown(empty, true);
    }
    for (Image* filled : {star1_filled, star2_filled, star3_filled}) {
        SetShown(filled, false);
    }
    return true;
}

void UIManager::ShowCountdown(float secondsLeft) {
    if (GameOver_CountDown_Text) {
        // The text rounds down and adds one: 3.2 s left reads "4" and 0.5 s reads "1", while the
        // ring below shows 0.8 and 0.125.
        GameOver_CountDown_Text->text = std::to_string(static_cast<int>(secondsLeft) + 1);
    }
    if (GameOver_Circle) {
        GameOver_Circle->fillAmount = secondsLeft * CountdownRingPerSecond;
    }
}

void UIManager::ShowFinishTotals(int32_t diamonds, int32_t score) {
    if (gameFinishScreenDiamonds) {
        gameFinishScreenDiamonds->text = fmt::format("+{}", diamonds);
    }
    if (gameFinishScreenScore) {
        gameFinishScreenScore->text = std::to_string(score);
    }
}

void UIManager::CelebrateFinish() {
    ShowFinishParticles();
}

void UIManager::OfferReward() {
    CheckAndShowRewardOffer();
}

void UIManager::ShowDiamondTotal(int32_t total) {
    if (UpdatePlayerStatsUI.ListenerCount() > 0) {
        UpdatePlayerStatsUI.Invoke(std::to_string(total));
    }
}

void UIManager::ExitLostRun() {
    OnGameOverButton();
}

void UIManager::EndFreeDiamondsOffer() {
    if (Free_Diamonds_Button) {
        Free_Diamonds_Button->interactable = false;
    }
}

// Unlike EmptyFilledStars this asks nothing about the present state and reports nothing, so it
// also repairs a mixed set of stars.
void UIManager::ResetLevelbar() {
    if (fillerbar) {
        fillerbar->fillAmount = 0.0f;
    }
    SetShown(star1_filled, false);
    SetShown(star2_filled, false);
    SetShown(star3_filled, false);
    SetShown(star1, true);
    SetShown(star2, true);
    SetShown(star3, true);
}

void UIManager::ShowFinishParticles() {
    StartCoroutine(FinishCelebration());
}

// Counted from the finish, the particles go on at 0.5 s and off at 4.5 s. The fanfare plays even
// when no particles are set. ClearFinishedRun may have hidden them by the second switch-off, which
// then changes nothing.
Routine UIManager::FinishCelebration() {
    co_await WaitForMillisecondsRealtime(CelebrationDelayMs);
    if (finishParticles) {
        finishParticles->SetActive(true);
    }
    PlaySound(AudioManager::FinishFanfareSlot);
    co_await WaitForMillisecondsRealtime(CelebrationLengthMs);
    if (finishParticles) {
        finishParticles->SetActive(false);
    }
}

void UIManager::CheckAndShowRewardOffer() {
    // A practice run leaves before the routine starts, so it neither brings an offer nor raises
    // FinishCount.
    if (GameManager::instance && GameManager::instance->practice) {
        return;
    }
    StartCoroutine(RewardOfferCheck());
}

Routine UIManager::RewardOfferCheck() {
    co_await WaitForMillisecondsRealtime(RewardOfferDelayMs);
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs) {
        co_return;
    }
    const int32_t count = ReadPref(*prefs, PrefKeys::FinishCount);
    // A run started within the wait has left the play screen: the offer would cover the
    // running game, so it waits for another turn.
    const bool stillOnPlayScreen = ViewController::Instance->IsShown(Screen::PlayScreen);
    if (stillOnPlayScreen &&
        ReadPref(*prefs, PrefKeys::FinishCountOfferTest) % RewardOfferEvery == 0) {
        if (RewardPanel* offer = gameObject().scene().FindObjectOfType<RewardPanel>()) {
            offer->ShowPanel();
        }
    }
    // Counts the finish whether or not the offer was shown, including when the player had already
    // left the play screen.
    WritePref(*prefs, PrefKeys::FinishCount, count + 1);
}

}  // namespace orbitune
