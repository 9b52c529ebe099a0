#include "gameplay/GameManager.h"

#include "data/PrefKeys.h"
#include "gameplay/AudioManager.h"
#include "gameplay/Pipe.h"
#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/Animator.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/PlayerPrefs.h"
#include "platform/SingleInstance.h"
#include "platform/Text.h"
#include "services/AnalyticsController.h"
#include "services/NetworkAdManager.h"
#include "themes/PipeMaterialChanger.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace orbitune {

namespace {

constexpr std::string_view PlayerTag = "Player";
constexpr std::string_view UserCanvasTag = "UserCanvas";
constexpr float CountdownRingPerSecond = 0.25f;

// The first active object carrying `tag`.
GameObject* FindWithTag(const Scene& scene, std::string_view tag) {
    for (Component* component : scene.FindObjectsOfType<Component>()) {
        if (component->gameObject().CompareTag(tag)) {
            return &component->gameObject();
        }
    }
    return nullptr;
}

void SetShown(Image* image, bool shown) {
    if (image) {
        image->gameObject().SetActive(shown);
    }
}

// Off and on again, so the image's appearance restarts.
void Restart(Image* image) {
    SetShown(image, false);
    SetShown(image, true);
}

void PlaySound(int slot) {
    if (AudioManager::instance) {
        AudioManager::instance->Sound(slot);
    }
}

void StopPipeScrolling() {
    if (PipeMaterialChanger::Instance && PipeMaterialChanger::Instance->pipe) {
        PipeMaterialChanger::Instance->pipe->TogglePipeMovement(false);
    }
}

}  // namespace

void GameManager::Awake() {
    instance = this;
    if (Device* device = engine().Get<Device>()) {
        device->SetTargetFrameRate(TargetFrameRate);
        device->SetBrightness(ScreenBrightness);
        device->SetSleepTimeout(SleepTimeout::NeverSleep);
    } else {
        time().SetTargetFrameRate(TargetFrameRate);
    }
}

void GameManager::OnDestroy() {
    ReleaseSingleInstance(instance, this);
}

void GameManager::Start() {
    ResetRunState();
}

PlayerPrefs* GameManager::Prefs() const {
    return engine().Get<PlayerPrefs>();
}

void GameManager::Vibrate(int milliseconds) const {
    if (Device* device = engine().Get<Device>()) {
        device->Vibrate(milliseconds);
    }
}

void GameManager::ResetRunState() {
    speed = PickupSpeed;
    if (AudioManager::instance) {
        AudioManager::instance->Stop(AudioManager::GameOverSlot);
    }
    newhigh = false;
    isgameover = true;
    ishighscore = false;
    time().SetTimeScale(1.0f);
    if (UIManager::Instance && UIManager::Instance->LevelBar) {
        UIManager::Instance->LevelBar->fillAmount = 0.0f;
    }
    score = 0;
    IncreaseDiamond(0);
    ChangeBall();
}

void GameManager::Update() {
    if (UIManager::Instance && UIManager::Instance->Score_Text) {
        UIManager::Instance->Score_Text->text = std::to_string(score);
    }
    PlayerPrefs* prefs = Prefs();
    if (prefs && score >= ReadPref(*prefs, PrefKeys::HighScore)) {
        WritePref(*prefs, PrefKeys::HighScore, score);
        newhigh = true;
    }
}

void GameManager::IncreaseScore() {
    if (UIManager* ui = UIManager::Instance) {
        SetShown(ui->Miss_Image, false);
        Restart(ui->Perfect_Image);
    }
    score += 1;
}

void GameManager::ReduceHealth() {
    health -= 1;
    if (UIManager::Instance) {
        UIManager::Instance->SetHealthText(health, MaxHealth);
    }
    if (health == 0) {
        OnGameOver();
    }
}

void GameManager::ResetHealth() {
    health = MaxHealth;
    if (UIManager::Instance) {
        UIManager::Instance->SetHealthText(MaxHealth, MaxHealth);
    }
}

void GameManager::IncreaseDiamond(int Amount) {
    PlayerPrefs* prefs = Prefs();
    if (!prefs) {
        Log::Error("GameManager: no preferences store; the diamond total is not changed");
        return;
    }
    // A stored total near the int32 limits must not wrap round.
    const int64_t sum = int64_t{ReadPref(*prefs, PrefKeys::Diamond)} + Amount;
    const auto total = static_cast<int32_t>(std::clamp<int64_t>(
        sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    WritePref(*prefs, PrefKeys::Diamond, total);
    if (UIManager::Instance && UIManager::Instance->UpdatePlayerStatsUI.ListenerCount() > 0) {
        UIManager::Instance->UpdatePlayerStatsUI.Invoke(std::to_string(total));
    }
}

void GameManager::OnGameOver() {
    if (NetworkAdManager::Instance) {
        NetworkAdManager::Instance->HideBannerAd();
    }
    StopPipeScrolling();
    iscountdownOn = true;
    isgameover = true;
    StartCoroutine(GameOverCountDown(CountdownSeconds));
    StartCoroutine(CountdownSound(CountdownSeconds));
    Vibrate(GameOverVibrationMs);
    UIManager* ui = UIManager::Instance;
    if (ui) {
        SetShown(ui->Perfect_Image, false);
    }
    if (SongManager::Instance) {
        SongManager::Instance->PauseSong();
    }
    if (Player_trail) {
        Player_trail->gameObject().SetActive(false);
    }
    if (GameObject* ball = FindWithTag(gameObject().scene(), PlayerTag)) {
        if (Player* player = ball->GetComponent<Player>()) {
            player->SetEnabled(false);
        }
    }
    if (ViewController::Instance) {
        ViewController::Instance->SwitchPanel(Screen::GameOverScreen);
    }
    if (ui) {
        SetShown(ui->Miss_Image, false);
        SetShown(ui->LevelBar, false);
    }
    PlaySound(AudioManager::GameOverSlot);
    if (AnalyticsController::Instance) {
        AnalyticsController::Instance->SendFailedEvent();
    }
    if (NetworkAdManager::Instance) {
        NetworkAdManager::Instance->ShowInterstitialAd();
    }
}

// One step per routine: each step starts the next one, so clearing iscountdownOn ends
// the countdown at its next step.
Routine GameManager::GameOverCountDown(float time) {
    UIManager* ui = UIManager::Instance;
    if (time > 0.0f && iscountdownOn) {
        if (ui && ui->GameOver_CountDown_Text) {
            ui->GameOver_CountDown_Text->text = std::to_string(static_cast<int>(time) + 1);
        }
        if (ui && ui->GameOver_Circle) {
            ui->GameOver_Circle->fillAmount = time * CountdownRingPerSecond;
        }
        co_await WaitForSeconds(CountdownStep);
        StartCoroutine(GameOverCountDown(time - CountdownStep));
    } else if (iscountdownOn) {
        if (ui) {
            ui->OnGameOverButton();
        }
        iscountdownOn = false;
    }
}

Routine GameManager::CountdownSound(float time) {
    PlaySound(AudioManager::CountdownTickSlot);
    co_await WaitForSeconds(CountdownTickInterval);
    if (time > 0.0f && iscountdownOn) {
        StartCoroutine(CountdownSound(time - CountdownTickInterval));
    }
}

Routine GameManager::TurnoffPerfect(float time) {
    co_await WaitForSeconds(time);
    if (UIManager::Instance) {
        SetShown(UIManager::Instance->Perfect_Image, false);
    }
}

// Every child of the ball controller but the last is a skin; the last is left alone.
void GameManager::ChangeBall() {
    PlayerPrefs* prefs = Prefs();
    const int32_t chosen = prefs ? ReadPref(*prefs, PrefKeys::CurrentBall) : 0;
    GameObject* ball = FindWithTag(gameObject().scene(), PlayerTag);
    if (!ball) {
        return;
    }
    Transform& skins = ball->transform();
    for (int k = 0; k < skins.childCount() - 1; ++k) {
        skins.GetChild(k)->gameObject().SetActive(k == chosen);
    }
}

void GameManager::StartAnimation_Hand() {
    GameObject* canvas = FindWithTag(gameObject().scene(), UserCanvasTag);
    Transform* hand = canvas ? canvas->transform().Find("Hand") : nullptr;
    Animator* animator = hand ? hand->gameObject().GetComponent<Animator>() : nullptr;
    if (animator) {
        animator->SetEnabled(true);
    }
}

}  // namespace orbitune
