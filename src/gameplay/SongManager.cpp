#include "gameplay/SongManager.h"

#include "data/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/Pipe.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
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

namespace orbitune {

namespace {

// Star thresholds of the level bar, in the order they are tested.
constexpr float FirstStar = 0.2f;
constexpr float SecondStar = 0.5f;
constexpr float ThirdStar = 0.75f;

void SetShown(Image* image, bool shown) {
    if (image) {
        image->gameObject().SetActive(shown);
    }
}

void SendCompletion(float amount) {
    if (AnalyticsController::Instance) {
        AnalyticsController::Instance->SendSongCompletionEvent(amount);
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

float SongManager::GetAudioSourceTime() {
    const SongManager* self = Instance;
    if (!self || !self->audioSource || !self->audioSource->clip()) {
        return 0.0f;
    }
    if (self->_clockHeld) {
        return static_cast<float>(self->AudioSourceTime);
    }
    return static_cast<float>(self->audioSource->time());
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
    AudioSourceTime = GetAudioSourceTime();
    _songStarted = false;
    if (audioSource) {
        audioSource->Stop();
    }
}

void SongManager::ResumeSong() {
    if (audioSource) {
        audioSource->SetTime(AudioSourceTime);
    }
    if (GameManager::instance) {
        GameManager::instance->isRecoveringFromGameOver = false;
    }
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
    return GetAudioSourceTime() / static_cast<float>(length);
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
    if (!game || game->isgameover) {
        return;
    }
    const float played = ClipPlayedOut() ? 1.0f : PlayedFraction();
    _lastClock = GetAudioSourceTime();
    UIManager* ui = UIManager::Instance;
    if (ui && ui->fillerbar) {
        ui->fillerbar->fillAmount = played;
    }
    if (played >= SongEndFraction) {
        EndSong();
    }
    UpdateStars(played);
}

void SongManager::EndSong() {
    if (NetworkAdManager* ads = NetworkAdManager::Instance) {
        ads->HideBannerAd();
        ads->ShowInterstitialAdWithDelay();
    }
    if (PipeMaterialChanger::Instance && PipeMaterialChanger::Instance->pipe) {
        PipeMaterialChanger::Instance->pipe->TogglePipeMovement(false);
    }
    if (ViewController::Instance) {
        ViewController::Instance->SwitchPanel(Screen::GameFinishScreen);
    }
    UIManager* ui = UIManager::Instance;
    if (ui) {
        SetShown(ui->LevelBar, false);
        ui->ShowFinishParticles();
    }
    GameManager* game = GameManager::instance;
    if (!game) {
        Log::Error("The song ended without a run state to pay into");
        return;
    }
    if (game->Player_trail) {
        game->Player_trail->gameObject().SetActive(false);
    }

    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    const int32_t reward = prefs ? ReadPref(*prefs, PrefKeys::Reward) : PrefKeys::Reward.absent;
    const int32_t diamonds = ClampToInt32(int64_t{reward} * RewardDiamondsPerStep);
    if (ui && ui->gameFinishScreenDiamonds) {
        ui->gameFinishScreenDiamonds->text = "+" + std::to_string(diamonds);
    }
    if (ui && ui->gameFinishScreenScore) {
        ui->gameFinishScreenScore->text = std::to_string(game->score);
    }
    game->IncreaseDiamond(diamonds);
    if (prefs) {
        WritePref(*prefs, PrefKeys::Reward, ClampToInt32(int64_t{reward} + 1));
    }

    if (AnalyticsController::Instance) {
        AnalyticsController::Instance->SendSongCompleteEvent();
    }
    game->isgameover = true;
    SendCompletion(1.0f);
}

void SongManager::UpdateStars(float played) {
    UIManager* ui = UIManager::Instance;
    if (!ui) {
        return;
    }
    const auto fill = [played](Image* empty, Image* filled, float threshold) {
        if (filled && played > threshold && !filled->gameObject().activeSelf()) {
            SetShown(empty, false);
            SetShown(filled, true);
            SendCompletion(threshold);
        }
    };
    fill(ui->star1, ui->star1_filled, FirstStar);
    fill(ui->star2, ui->star2_filled, SecondStar);
    fill(ui->star3, ui->star3_filled, ThirdStar);
    if (ui->star1 && played < FirstStar && !ui->star1->gameObject().activeSelf()) {
        for (Image* empty : {ui->star1, ui->star2, ui->star3}) {
            SetShown(empty, true);
        }
        for (Image* filled : {ui->star1_filled, ui->star2_filled, ui->star3_filled}) {
            SetShown(filled, false);
        }
        SendCompletion(0.0f);
    }
}

}  // namespace orbitune
