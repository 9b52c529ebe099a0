#include "ui/UIManager.h"

#include "content/Loader.h"
#include "content/SongsDataUpdater.h"
#include "data/DiskDebugTextController.h"
#include "data/PrefKeys.h"
#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/Pipe.h"
#include "gameplay/Plateform.h"
#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/PlayerPrefs.h"
#include "platform/SingleInstance.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AnalyticsController.h"
#include "services/NetworkAdManager.h"
#include "themes/PipeMaterialChanger.h"
#include "ui/RewardPanel.h"
#include "ui/ViewController.h"

#include <fmt/format.h>

namespace orbitune {
namespace {

constexpr glm::vec3 ParkedPosition{0.0f, 0.0f, 50.0f};
constexpr int ReviewPromptEvery = 5;
constexpr int RewardOfferEvery = 4;
constexpr double RewardOfferDelayMs = 500.0;
constexpr double CelebrationDelayMs = 500.0;
constexpr double CelebrationLengthMs = 4000.0;
constexpr float RestartCountdownSeconds = 4.0f;

void SetShown(const Component* element, bool shown) {
    if (element) {
        element->gameObject().SetActive(shown);
    }
}

void PlaySound(int slot) {
    if (AudioManager::instance) {
        AudioManager::instance->Sound(slot);
    }
}

// The ball controller: the Player on the object tagged "Player".
Player* TaggedPlayer(const Scene& scene) {
    for (Player* player : scene.FindObjectsOfType<Player>(true)) {
        if (player->gameObject().CompareTag("Player")) {
            return player;
        }
    }
    return Player::Instance;
}

}  // namespace

void UIManager::Awake() {
    // A later instance takes over from an earlier one.
    Instance = this;
}

void UIManager::Start() {
    // No drag turns the ball before the first run starts.
    if (Player::Instance) {
        Player::Instance->SetEnabled(false);
    }
}

void UIManager::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

// --- shared steps ---

void UIManager::PlayClick() const {
    PlaySound(AudioManager::ButtonClickSlot);
}

void UIManager::SetPipeMoving(bool moving) const {
    if (PipeMaterialChanger::Instance && PipeMaterialChanger::Instance->pipe) {
        PipeMaterialChanger::Instance->pipe->TogglePipeMovement(moving);
    }
}

void UIManager::ParkPlatformObjects() const {
    if (!Plateform::Instance) {
        return;
    }
    for (GameObject* placed : Plateform::Instance->go) {
        if (placed) {
            placed->SetActive(false);
            placed->transform().SetPosition(ParkedPosition);
        }
    }
}

void UIManager::HideSpawnedObjects() const {
    if (!Plateform::Instance || !Plateform::Instance->parent) {
        return;
    }
    const Transform& spawned = Plateform::Instance->parent->transform();
    for (int i = 0; i < spawned.childCount(); ++i) {
        spawned.GetChild(i)->gameObject().SetActive(false);
    }
}

void UIManager::ResetRunAndPlatform() const {
    if (GameManager::instance) {
        GameManager::instance->ResetRunState();
    }
    if (Plateform::Instance) {
        Plateform::Instance->ResetForRun();
    }
}

void UIManager::SetBallControl(bool enabled) const {
    if (Player* player = TaggedPlayer(gameObject().scene())) {
        player->SetEnabled(enabled);
    }
}

void UIManager::SetBallToStartAngle() const {
    if (Player::Instance) {
        Player::Instance->transform().SetLocalEulerAngles({0.0f, 0.0f, ballStartAngle});
    }
}

void UIManager::SetTrailShown(bool shown) const {
    if (GameManager::instance) {
        SetShown(GameManager::instance->Player_trail, shown);
    }
}

void UIManager::StopSongSource() const {
    if (SongManager::Instance && SongManager::Instance->audioSource) {
        SongManager::Instance->audioSource->Stop();
    }
}

// --- a run ---

void UIManager::OnPlay_Button() {
    calls.emplace_back("OnPlay_Button");
    ResetDebugTrace();
    Log::Info("Start Playing.");
    if (LevelGenerator::Instance) {
        LevelGenerator::Instance->ResetCurrentIndex();
    }
    SongManager* song = SongManager::Instance;
    if (song) {
        for (Lane* lane : song->lanes) {
            if (lane) {
                lane->spawnIndex = 0;
            }
        }
    }
    if (NetworkAdManager::Instance) {
        NetworkAdManager::Instance->ShowBannerAd();
    }
    if (AnalyticsController::Instance) {
        AnalyticsController::Instance->SendSongStartEvent();
    }
    if (Player::Instance) {
        Player::Instance->ChangePlayerSkin();
    }
    if (song) {
        song->StartSong();
    }
    SetTrailShown(true);
    if (Player::Instance) {
        Player::Instance->SetEnabled(true);
    }
    if (Plateform::Instance) {
        Plateform::Instance->SetEnabled(true);
    }
    if (GameManager::instance) {
        GameManager::instance->isgameover = false;
    }
    time().SetTimeScale(1.0f);
    SetShown(LevelBar, true);
    SetShown(Score_Text, true);
    if (GameManager::instance) {
        GameManager::instance->ResetHealth();
    }
    SetShown(healthText, true);
    SetPipeMoving(true);
    if (ViewController::Instance) {
        ViewController::Instance->SwitchPanel(Screen::GamePlayScreen);
    }
    if (Loader::instance && Loader::instance->audioSource_clip) {
        Loader::instance->audioSource_clip->Stop();
    }
}

void UIManager::OnFinishLevel() {
    calls.emplace_back("OnFinishLevel");
    SetPipeMoving(false);
    StopSongSource();
    PlayClick();
    SetShown(Perfect_Image, false);
    HideSpawnedObjects();
    SetShown(LevelBar, false);
    SetShown(Score_Text, false);
    if (finishParticles) {
        finishParticles->SetActive(false);
    }
    ParkPlatformObjects();
    SetBallControl(false);
    SetBallToStartAngle();
    SetShown(LevelBar, true);
    SetTrailShown(false);
    ResetRunAndPlatform();
    ResetLevelbar();
    SetBallControl(true);
    SetShown(Miss_Image, false);
    CountReviewTime();
    SetShown(LevelBar, false);
    AdvanceToNextSong();
    if (Loader::instance) {
        Loader::instance->LoadMusic();
    } else {
        Log::Error("UIManager: no loader in the scene; the next song cannot be loaded");
    }
    SetShown(healthText, false);
}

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
    if (NetworkAdManager::Instance) {
        NetworkAdManager::Instance->HideBannerAd();
    }
    ShowReviewPrompt();
}

void UIManager::ResetDebugTrace() {
    if (DiskDebugTextController::Instance) {
        DiskDebugTextController::Instance->ResetCurrentIndex();
    }
}

void UIManager::ShowReviewPrompt() {
    // The store's review prompt is a service of its own; until it is in the scene the
    // request is only recorded.
    calls.emplace_back("ShowReviewPrompt");
}

void UIManager::AdvanceToNextSong() {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs) {
        return;
    }
    const int32_t music = ReadPref(*prefs, PrefKeys::Music);
    const int offered = SongsDataUpdater::Instance ? SongsDataUpdater::Instance->OfferedCount() : 0;
    // Wraps after the last offered song; a stored index beyond the offered songs (a
    // catalogue that shrank) wraps too instead of walking further out of the list.
    const int32_t next = music + 1 >= offered ? 0 : music + 1;
    WritePref(*prefs, PrefKeys::Music, next);
}

void UIManager::OnGameOverButton() {
    calls.emplace_back("OnGameOverButton");
    Log::Info("gameOver Button.");
    PlayClick();
    GameManager* game = GameManager::instance;
    if (game) {
        game->iscountdownOn = false;
    }
    if (Plateform::Instance) {
        Plateform::Instance->SetEnabled(false);
    }
    if (SongManager::Instance) {
        SongManager::Instance->PauseSong();
    }
    SetPipeMoving(false);
    ParkPlatformObjects();
    HideSpawnedObjects();
    SetShown(LevelBar, false);
    SetShown(Score_Text, false);
    StopSongSource();
    ResetRunAndPlatform();
    SetTrailShown(false);
    SetBallToStartAngle();
    ResetLevelbar();
    if (Player::Instance) {
        Player::Instance->SetEnabled(true);
    }
    if (ViewController::Instance) {
        ViewController::Instance->SwitchPanel(Screen::SplashScreen);
    }
    if (Plateform::Instance && Plateform::Instance->primaryLane) {
        Plateform::Instance->primaryLane->SetCurrentLevelTimeStamps();
    }
    SetShown(healthText, false);
}

void UIManager::OnRestart() {
    calls.emplace_back("OnRestart");
    if (NetworkAdManager::Instance) {
        NetworkAdManager::Instance->HideBannerAd();
    }
    if (GameManager* game = GameManager::instance) {
        game->iscountdownOn = true;
        game->isgameover = true;
        StartCoroutine(game->GameOverCountDown(RestartCountdownSeconds));
        StartCoroutine(game->CountdownSound(RestartCountdownSeconds));
    }
    SetShown(Perfect_Image, false);
    if (SongManager::Instance) {
        SongManager::Instance->PauseSong();
    }
    SetBallControl(false);
    OnGameOverButton();
}

void UIManager::OnContinue() {
    calls.emplace_back("OnContinue");
    PlayClick();
    ResetLevelbar();
    if (NetworkAdManager::Instance) {
        NetworkAdManager::Instance->ShowRewardedAd(0);
    }
}

void UIManager::OnClick_DoubleButton() {
    calls.emplace_back("OnClick_DoubleButton");
    if (NetworkAdManager::Instance) {
        NetworkAdManager::Instance->ShowRewardedAd(2);
    }
}

void UIManager::OnFreeDiamonds() {
    calls.emplace_back("OnFreeDiamonds");
    if (NetworkAdManager::Instance) {
        NetworkAdManager::Instance->ShowRewardedAd(1);
    }
    PlayClick();
}

// --- the shops ---

void UIManager::OnClick_MusicButton() {
    calls.emplace_back("OnClick_MusicButton");
    PlayClick();
    if (NetworkAdManager::Instance) {
        NetworkAdManager::Instance->HideBannerAd();
    }
    SetPipeMoving(false);
    if (ViewController::Instance) {
        ViewController::Instance->SwitchPanel(Screen::SongsShopScreen);
    }
}

void UIManager::OnClick_Back_MusicPanel() {
    calls.emplace_back("OnClick_Back_MusicPanel");
    if (Loader::instance) {
        Loader::instance->StopClipDownload();
    }
    PlayClick();
    SetShown(Diamond_Text, false);
}

void UIManager::OnShop() {
    calls.emplace_back("OnShop");
    PlayClick();
    SetShown(Diamond_Text, true);
}

void UIManager::OnPlayPause() {
    calls.emplace_back("OnPlayPause");
    if (AudioManager::instance) {
        AudioManager::instance->UnPause(AudioManager::ResumeSlot);
    }
    PlayClick();
    time().SetTimeScale(1.0f);
}

void UIManager::OnChangeName() {
    calls.emplace_back("OnChangeName");
    PlayClick();
    if (ChangeName_Back_Button) {
        ChangeName_Back_Button->interactable = true;
    }
}

void UIManager::OnNameChangeBack() {
    calls.emplace_back("OnNameChangeBack");
    PlayClick();
}

void UIManager::OnLeaderBoard() {
    calls.emplace_back("OnLeaderBoard");
    PlayClick();
}

void UIManager::OnLeaderBoard_Back() {
    calls.emplace_back("OnLeaderBoard_Back");
    PlayClick();
}

void UIManager::OnOpenFreeSkinShopPanel() {
    calls.emplace_back("OnOpenFreeSkinShopPanel");
}

// --- in-run interface ---

void UIManager::SetHealthText(int currentHealth, int totalHealth) {
    calls.push_back(fmt::format("SetHealthText({}, {})", currentHealth, totalHealth));
    if (healthText) {
        healthText->text = fmt::format("{}/{}", currentHealth, totalHealth);
    }
}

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
    calls.emplace_back("ShowFinishParticles");
    StartCoroutine(FinishCelebration());
}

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
    calls.emplace_back("CheckAndShowRewardOffer");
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
    const bool stillOnPlayScreen =
        !ViewController::Instance || ViewController::Instance->IsShown(Screen::PlayScreen);
    if (stillOnPlayScreen &&
        ReadPref(*prefs, PrefKeys::FinishCountOfferTest) % RewardOfferEvery == 0) {
        if (RewardPanel* offer = gameObject().scene().FindObjectOfType<RewardPanel>()) {
            offer->ShowPanel();
        }
    }
    WritePref(*prefs, PrefKeys::FinishCount, count + 1);
}

}  // namespace orbitune
