#include "gameplay/SongManager.h"

#include "data/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/Run.h"
#include "gameplay/RunAds.h"
#include "gameplay/RunAnalytics.h"
#include "gameplay/RunHud.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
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

namespace orbitune {

namespace {

// Star thresholds of the level bar, in the order they are tested.
constexpr float FirstStar = 0.2f;
constexpr float SecondStar = 0.5f;
constexpr float ThirdStar = 0.75f;

constexpr float StarThresholds[RunHud::StarCount] = {FirstStar, SecondStar, ThirdStar};

void SendCompletion(const Engine& engine, float amount) {
    if (RunAnalytics* analytics = engine.Get<RunAnalytics>()) {
        analytics->SendSongCompletionEvent(amount);
    }
}

// Stored values are outside the game's control: keep the payout inside int32.
int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

void SongManager::Awake() {
    Instance = this;
}

void SongManager::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

float SongManager::GetSongPosition() {
    const SongManager* self = Instance;
    if (!self || !self->audioSource || !self->audioSource->clip()) {
        return 0.0f;
    }
    if (self->_clockHeld) {
        return static_cast<float>(self->AudioSourceTime);
    }
    return static_cast<float>(self->audioSource->time());
}

float SongManager::GetAudioSourceTime() {
    const float position = GetSongPosition();
    const SongManager* self = Instance;
    // A held clock keeps the offset too, or the picture would jump at the pause.
    if (!self || self->audioOffsetSeconds == 0.0 || (!self->_songStarted && !self->_clockHeld)) {
        return position;
    }
    return static_cast<float>(position - self->audioOffsetSeconds);
}

void SongManager::StartSong() {
    if (!audioSource) {
        return;
    }
    audioSource->SetTime(0.0);
    audioSource->Play();
    RememberPlayedClip();
    _lastClock = 0.0f;
}

void SongManager::RememberPlayedClip() {
    _songStarted = true;
    _playedClip = audioSource ? audioSource->clip() : nullptr;
}

void SongManager::PauseSong() {
    AudioSourceTime = GetSongPosition();
    _songStarted = false;
    if (audioSource) {
        audioSource->Stop();
    }
}

void SongManager::ResumeSong() {
    if (audioSource) {
        audioSource->SetTime(AudioSourceTime);
    }
    Run(engine()).Resume();
    if (audioSource) {
        audioSource->Play();
    }
    RememberPlayedClip();
}

float SongManager::PlayedFraction() const {
    const double length = audioSource && audioSource->clip() ? audioSource->clip()->length() : 0.0;
    if (length <= 0.0) {
        return 0.0f;
    }
    return GetSongPosition() / static_cast<float>(length);
}

// A clip that ran out by itself: a long frame near the end (or a short song) can step
// over the last thousandth of the clip, after which the stopped source reads 0. A clip
// replaced or stopped by someone else mid-song has not played out.
bool SongManager::ClipPlayedOut() const {
    if (!_songStarted || !audioSource || audioSource->isPlaying()) {
        return false;
    }
    const std::shared_ptr<AudioClip>& clip = audioSource->clip();
    return clip && clip == _playedClip.lock() && _lastClock > 0.0f &&
           _lastClock >= clip->length() - PlayOutWindowSeconds;
}

void SongManager::Update() {
    const GameManager* game = GameManager::instance;
    if (!game || game->isgameover()) {
        return;
    }
    const float played = ClipPlayedOut() ? 1.0f : PlayedFraction();
    _lastClock = GetSongPosition();
    if (RunHud* hud = engine().Get<RunHud>()) {
        hud->ShowProgress(played);
    }
    if (played >= SongEndFraction) {
        EndSong();
    }
    UpdateStars(played);
}

// A level that holds only colour changers, or nothing, asks nothing of the player.
bool SongManager::LevelHasPlayableDisk() const {
    const LevelGenerator* generator = LevelGenerator::Instance;
    if (!generator || !generator->currentLevelData) {
        return true;
    }
    const auto& disks = generator->currentLevelData->allDiskData;
    return std::any_of(disks.begin(), disks.end(),
                       [](const NewDiskData& d) { return d.areaAngle < 360; });
}

void SongManager::EndSong() {
    const Run run(engine());
    GameManager* game = GameManager::instance;
    const bool practice = game && game->practice;
    RunAds* ads = practice ? nullptr : run.ads();
    if (ads) {
        ads->HideBannerAd();
        ads->ShowInterstitialAdWithDelay();
    }
    run.SetPipeMoving(false);
    run.SwitchScreen(Screen::GameFinishScreen);
    RunHud* hud = run.hud();
    if (hud) {
        hud->ShowLevelBar(false);
        hud->CelebrateFinish();
    }
    if (!game) {
        Log::Error("The song ended without a run state to pay into");
        return;
    }
    run.ShowTrail(false);
    game->RecordSongBest();

    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    const bool earned = LevelHasPlayableDisk() && !practice;
    if (!earned && !practice) {
        Log::Warning("The level of this song has no disk to play: its end pays nothing");
    }
    const int32_t reward = prefs ? ReadPref(*prefs, PrefKeys::Reward) : PrefKeys::Reward.absent;
    const int32_t diamonds = earned ? ClampToInt32(int64_t{reward} * RewardDiamondsPerStep) : 0;
    if (hud) {
        hud->ShowFinishTotals(diamonds, game->score);
    }
    if (earned) {
        game->IncreaseDiamond(diamonds);
        if (prefs) {
            WritePref(*prefs, PrefKeys::Reward, ClampToInt32(int64_t{reward} + 1));
        }
    }

    if (RunAnalytics* analytics = practice ? nullptr : run.analytics()) {
        analytics->SendSongCompleteEvent();
    }
    run.Finish();
    SendCompletion(engine(), 1.0f);
}

// Each star fills once the played fraction passes its threshold; back at the start of the
// song (a restart) they all empty again.
void SongManager::UpdateStars(float played) {
    RunHud* hud = engine().Get<RunHud>();
    if (!hud) {
        return;
    }
    for (int star = 0; star < RunHud::StarCount; ++star) {
        const float threshold = StarThresholds[star];
        if (played > threshold && hud->FillStar(star)) {
            SendCompletion(engine(), threshold);
        }
    }
    if (played < FirstStar && hud->EmptyFilledStars()) {
        SendCompletion(engine(), 0.0f);
    }
}

}  // namespace orbitune
