/*
 * Keeps a run's score and health and carries out what follows when health runs out. Good hits
 * raise the score; the loss that brings health to 0 leads into the game-over sequence, which stops
 * play through Run, records the song's best and changes the screen. The countdown is a chain of
 * short routines that watch the run's phase, so a change of phase is what stops them. The diamond
 * total and the best scores live in PlayerPrefs, and a practice run bypasses both the score
 * records and the loss of health.
 */
#include "gameplay/GameManager.h"

#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "gameplay/AudioManager.h"
#include "gameplay/Pipe.h"
#include "gameplay/Player.h"
#include "gameplay/Run.h"
#include "gameplay/RunAds.h"
#include "gameplay/RunAnalytics.h"
#include "gameplay/RunHud.h"
#include "gameplay/SongManager.h"
#include "platform/Animator.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/SingleInstance.h"
#include "platform/Text.h"
#include "platform/io/PlayerPrefs.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace orbitune {

namespace {

constexpr std::string_view PlayerTag = "Player";
constexpr std::string_view UserCanvasTag = "UserCanvas";

// The first active object carrying `tag`.
GameObject* FindWithTag(const Scene& scene, std::string_view tag) {
    // The search covers components, so an object is tested once for each component it has. The
    // cost grows with the scene, which suits occasional calls rather than per-frame ones.
    for (Component* component : scene.FindObjectsOfType<Component>()) {
        if (component->gameObject().CompareTag(tag)) {
            return &component->gameObject();
        }
    }
    return nullptr;
}

void PlaySound(int slot) {
    AudioManager::instance->Sound(slot);
}

}  // namespace

void GameManager::Awake() {
    instance = this;
    if (Device* device = engine().Get<Device>()) {
        device->SetTargetFrameRate(TargetFrameRate);
        device->SetBrightness(ScreenBrightness);
        device->SetSleepTimeout(SleepTimeout::NeverSleep);
    } else {
        // Without a device service only the frame rate can be set, through the engine's time;
        // brightness and sleep have no fallback.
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
    AudioManager::instance->Stop(AudioManager::GameOverSlot);
    newhigh = false;
    Run(engine()).End();
    ishighscore = false;
    time().SetTimeScale(1.0f);
    if (RunHud* hud = engine().Get<RunHud>()) {
        hud->EmptyLevelBar();
    }
    score = 0;
    // Adding 0 leaves the stored total as it is but makes the HUD show it.
    IncreaseDiamond(0);
    ChangeBall();
}

void GameManager::Update() {
    if (RunHud* hud = engine().Get<RunHud>()) {
        hud->ShowScore(score);
    }
    // A practice run gets a null store here, which skips the high-score update below while the
    // score is still shown.
    PlayerPrefs* prefs = practice ? nullptr : Prefs();
    if (prefs && score >= ReadPref(*prefs, PrefKeys::HighScore)) {
        WritePref(*prefs, PrefKeys::HighScore, score);
        newhigh = true;
    }
}

// Returns an empty key when there is no catalogue or no current song. Callers must test for that
// before they use the key with the store.
std::string GameManager::CurrentSongBestKey() {
    SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    const NewLevelData* song = catalogue ? catalogue->GetCurrentSongData() : nullptr;
    return song ? PrefKeys::SongBest(song->Name) : std::string();
}

int32_t GameManager::SongBest() const {
    const PlayerPrefs* prefs = Prefs();
    const std::string key = CurrentSongBestKey();
    return prefs && !key.empty() ? prefs->GetInt(key, 0) : 0;
}

// Fixes the song's key and the score to beat for the whole run. What RecordSongBest stores after a
// loss therefore does not raise the mark for the same run when it is continued.
void GameManager::StartSongBestRun() {
    _runSongBestKey = CurrentSongBestKey();
    _bestAtRunStart = SongBest();
    _runBeatSongBest = false;
}

void GameManager::RecordSongBest() {
    if (practice) {
        return;
    }
    // If no run start has been noted yet, the stored best at this moment becomes the mark to beat.
    if (!_bestAtRunStart) {
        StartSongBestRun();
    }
    PlayerPrefs* prefs = Prefs();
    // The comparison is with the best at the run's start, not the stored one. Starting from 20, a
    // loss at 25 stores 25; a continue that finishes at 30 is again compared with 20 and stores
    // 30.
    if (!prefs || _runSongBestKey.empty() || score <= *_bestAtRunStart) {
        return;
    }
    _runBeatSongBest = true;
    // The store is compared separately, so that a lower score recorded later in the same run
    // cannot replace a higher one.
    if (score > prefs->GetInt(_runSongBestKey, 0)) {
        prefs->SetInt(_runSongBestKey, score);
    }
}

void GameManager::IncreaseScore() {
    if (RunHud* hud = engine().Get<RunHud>()) {
        hud->ShowPerfect();
    }
    score += 1;
}

void GameManager::ReduceHealth() {
    if (practice) {
        return;
    }
    health -= 1;
    if (RunHud* hud = engine().Get<RunHud>()) {
        hud->ShowHealth(health, MaxHealth);
    }
    // Testing for exactly 0 makes the game over start once, as the last point goes; a further loss
    // takes health to -1 and does not start it again.
    if (health == 0) {
        OnGameOver();
    }
}

void GameManager::ResetHealth() {
    health = MaxHealth;
    if (RunHud* hud = engine().Get<RunHud>()) {
        hud->ShowHealth(MaxHealth, MaxHealth);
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
    // The sum is made in 64 bits and then limited: a total of 2147483640 plus 10 is stored as
    // 2147483647 instead of turning negative.
    const auto total = static_cast<int32_t>(std::clamp<int64_t>(
        sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    WritePref(*prefs, PrefKeys::Diamond, total);
    if (RunHud* hud = engine().Get<RunHud>()) {
        hud->ShowDiamondTotal(total);
    }
}

void GameManager::OnGameOver() {
    const Run run(engine());
    run.ShowBanner(false);
    run.SetPipeMoving(false);
    run.Lose();
    // The phase must be CountingDown by the time the countdown's first step runs, because
    // GameOverCountDown does nothing in any other phase.
    run.StartCountdown(*this, CountdownSeconds);
    Vibrate(GameOverVibrationMs);
    RunHud* hud = run.hud();
    if (hud) {
        hud->HidePerfect();
    }
    run.PauseSong();
    run.ShowTrail(false);
    run.SetSteering(false);
    // Must run while score still holds the lost run's result; ResetRunState sets it back to 0.
    RecordSongBest();
    run.SwitchScreen(Screen::GameOverScreen);
    if (hud) {
        hud->HideMiss();
        hud->ShowLevelBar(false);
    }
    PlaySound(AudioManager::GameOverSlot);
    if (RunAnalytics* analytics = run.analytics()) {
        analytics->SendFailedEvent();
    }
    if (RunAds* ads = run.ads()) {
        ads->ShowInterstitialAd();
    }
}

// One step per routine: each step starts the next one, so a countdown that stopped (a
// continue, the give-up button) ends at its next step.
Routine GameManager::GameOverCountDown(float time) {
    // From 4 seconds in steps of 0.05 the HUD is given 4.0, 3.95, 3.9 and so on, about 80 values.
    // The phase is tested again at each step, so a stopped countdown reaches neither branch.
    if (time > 0.0f && iscountdownOn()) {
        if (RunHud* hud = engine().Get<RunHud>()) {
            hud->ShowCountdown(time);
        }
        co_await WaitForSeconds(CountdownStep);
        StartCoroutine(GameOverCountDown(time - CountdownStep));
    } else if (iscountdownOn()) {
        if (RunHud* hud = engine().Get<RunHud>()) {
            // The HUD leaves the lost run while the phase is still CountingDown; the countdown is
            // ended only afterwards.
            hud->ExitLostRun();
        }
        Run(engine()).EndCountdown();
    }
}

Routine GameManager::CountdownSound(float time) {
    PlaySound(AudioManager::CountdownTickSlot);
    co_await WaitForSeconds(CountdownTickInterval);
    // Ticks come first and the test after the wait. Started with 4, the chain passes on 2.75, 1.5,
    // 0.25 and -1, and it breaks off early once the countdown is no longer running.
    if (time > 0.0f && iscountdownOn()) {
        StartCoroutine(CountdownSound(time - CountdownTickInterval));
    }
}

Routine GameManager::TurnoffPerfect(float time) {
    co_await WaitForSeconds(time);
    if (RunHud* hud = engine().Get<RunHud>()) {
        hud->HidePerfect();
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
    // With five children, indices 0 to 3 are skins and a choice of 2 leaves only child 2 active
    // among them. A choice that matches no skin index turns them all off.
    for (int k = 0; k < skins.childCount() - 1; ++k) {
        skins.GetChild(k)->gameObject().SetActive(k == chosen);
    }
}

void GameManager::StartAnimation_Hand() {
    GameObject* canvas = FindWithTag(gameObject().scene(), UserCanvasTag);
    // A missing canvas, hand or animator each gives null in turn, so the call then does nothing.
    Transform* hand = canvas ? canvas->transform().Find("Hand") : nullptr;
    Animator* animator = hand ? hand->gameObject().GetComponent<Animator>() : nullptr;
    if (animator) {
        animator->SetEnabled(true);
    }
}

}  // namespace orbitune
