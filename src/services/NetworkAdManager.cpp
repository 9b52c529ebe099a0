#include "services/NetworkAdManager.h"

#include "gameplay/GameManager.h"
#include "gameplay/Plateform.h"
#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/ParticleSystem.h"
#include "platform/SingleInstance.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <fmt/format.h>

namespace orbitune {

namespace {
constexpr int ContinueReward = 0;
constexpr glm::vec3 PoolPosition{0.0f, 0.0f, 50.0f};
}  // namespace

void NetworkAdManager::Awake() {
    ClaimSingleInstance(Instance, this);
}

void NetworkAdManager::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

void NetworkAdManager::ShowBannerAd() {
    calls.emplace_back("ShowBannerAd");
}

void NetworkAdManager::HideBannerAd() {
    calls.emplace_back("HideBannerAd");
}

void NetworkAdManager::ShowInterstitialAd() {
    calls.emplace_back("ShowInterstitialAd");
}

void NetworkAdManager::ShowInterstitialAdWithDelay() {
    calls.emplace_back("ShowInterstitialAdWithDelay");
}

void NetworkAdManager::ShowRewardedAd(int rewardIndex) {
    Reward_NO = rewardIndex;
    calls.push_back(fmt::format("ShowRewardedAd({})", rewardIndex));
}

void NetworkAdManager::OnReward(int /*reward_Index*/) {
    calls.push_back(fmt::format("OnReward({})", Reward_NO));
    if (Reward_NO == ContinueReward) {
        ContinueLostRun();
    }
}

// The lost run goes on: the disks that were in flight go back to the pool, the song
// resumes at its saved position on a later frame, and the screen switch comes last.
void NetworkAdManager::ContinueLostRun() {
    Plateform* platform = Plateform::Instance;
    if (platform && platform->parent) {
        Transform& flying = platform->parent->transform();
        for (int i = 0; i < flying.childCount(); ++i) {
            Transform* child = flying.GetChild(i);
            child->gameObject().SetActive(false);
            child->SetLocalPosition(PoolPosition);
        }
    }
    GameManager* game = GameManager::instance;
    if (game && game->Player_trail) {
        game->Player_trail->gameObject().SetActive(true);
    }
    if (Player::Instance) {
        Player::Instance->SetEnabled(true);
    }
    if (UIManager::Instance && UIManager::Instance->LevelBar) {
        UIManager::Instance->LevelBar->gameObject().SetActive(true);
    }
    if (platform) {
        platform->SetEnabled(true);
    }
    if (game) {
        game->iscountdownOn = false;
        game->isgameover = false;
        game->isRecoveringFromGameOver = true;
    }
    if (SongManager* song = SongManager::Instance) {
        song->Invoke("ResumeSong", 0.0f, [song] { song->ResumeSong(); });
    }
    if (game) {
        game->ResetHealth();
    }
    ShowBannerAd();
    engine().dispatcher().Enqueue([] {
        if (ViewController::Instance) {
            ViewController::Instance->SwitchPanel(Screen::GamePlayScreen);
        }
    });
}

}  // namespace orbitune
