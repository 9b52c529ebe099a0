/*
 * Gives the game flow small, stateless steps that act on the scene's managers and on roles looked
 * up in the engine. The phase verbs all pass through ChangePhase, which writes the phase held by
 * GameManager; the other steps touch the pipe, ball, platform, song, HUD or ads and leave the
 * phase alone. A handler therefore has to combine a phase verb with the visible steps it wants, in
 * its own order. Roles are fetched anew on each call, so one that is provided later is picked up.
 */
#include "gameplay/Run.h"

#include "gameplay/GameManager.h"
#include "gameplay/Pipe.h"
#include "gameplay/Plateform.h"
#include "gameplay/Player.h"
#include "gameplay/RunAds.h"
#include "gameplay/RunAnalytics.h"
#include "gameplay/RunHud.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "themes/PipeMaterialChanger.h"

namespace orbitune {
namespace {

constexpr glm::vec3 ParkedPosition{0.0f, 0.0f, 50.0f};

// The ball controller: the Player on the object tagged "Player".
Player* TaggedPlayer(const Scene& scene) {
    for (Player* player : scene.FindObjectsOfType<Player>(true)) {
        if (player->gameObject().CompareTag("Player")) {
            return player;
        }
    }
    // With no tagged object the registered instance is used; it may be null, which the caller
    // checks.
    return Player::Instance;
}

}  // namespace

void Run::ChangePhase(RunPhase to, std::optional<RunPhase> from) const {
    GameManager* game = GameManager::instance;
    // Without `from` the change is unconditional; with it, the phase must match exactly.
    // EndCountdown on a Running phase thus leaves it Running, and only CountingDown becomes Idle.
    if (game && (!from || game->_phase == *from)) {
        game->_phase = to;
    }
}

void Run::Start() const {
    ChangePhase(RunPhase::Running);
}

void Run::Lose() const {
    ChangePhase(RunPhase::CountingDown);
}

void Run::EndCountdown() const {
    // The guard lets a late call pass harmlessly: once a continue has set Recovering, it is not
    // thrown back to Idle.
    ChangePhase(RunPhase::Idle, RunPhase::CountingDown);
}

void Run::Finish() const {
    ChangePhase(RunPhase::Finished);
}

void Run::End() const {
    ChangePhase(RunPhase::Idle);
}

void Run::Revive() const {
    ChangePhase(RunPhase::Recovering);
}

void Run::Resume() const {
    // Only a continued run is restarted by the song; an Idle or Finished phase stays as it is.
    ChangePhase(RunPhase::Running, RunPhase::Recovering);
}

void Run::SetPipeMoving(bool moving) const {
    if (PipeSurface* pipe = PipeMaterialChanger::Instance->pipe) {
        pipe->TogglePipeMovement(moving);
    }
}

void Run::ShowTrail(bool shown) const {
    if (ParticleSystem* trail = GameManager::instance->Player_trail) {
        trail->gameObject().SetActive(shown);
    }
}

void Run::SetSteering(bool enabled) const {
    if (Player* player = TaggedPlayer(_engine.scene())) {
        // Switches the component, not its object, so the ball stays in the scene while steering is
        // off.
        player->SetEnabled(enabled);
    }
}

void Run::SetPlatformRunning(bool running) const {
    Plateform::Instance->SetEnabled(running);
}

void Run::ShowLevelBar(bool shown) const {
    if (RunHud* shownOn = hud()) {
        shownOn->ShowLevelBar(shown);
    }
}

void Run::ShowBanner(bool shown) const {
    RunAds* banner = ads();
    if (!banner) {
        return;
    }
    if (shown) {
        banner->ShowBannerAd();
    } else {
        banner->HideBannerAd();
    }
}

void Run::SwitchScreen(Screen screen) const {
    if (auto* screens = _engine.Get<ScreenSwitcher>()) {
        screens->SwitchPanel(screen);
    }
}

void Run::ParkPlatformObjects() const {
    for (GameObject* placed : Plateform::Instance->go) {
        // Slots that Create has not filled yet are null. Parked objects keep their slot until the
        // ring overwrites it.
        if (placed) {
            placed->SetActive(false);
            placed->transform().SetPosition(ParkedPosition);
        }
    }
}

void Run::HideSpawnedObjects() const {
    if (!Plateform::Instance->parent) {
        return;
    }
    const Transform& spawned = Plateform::Instance->parent->transform();
    // Goes through the direct children of the parent, which includes the copies that Create placed
    // there.
    for (int i = 0; i < spawned.childCount(); ++i) {
        spawned.GetChild(i)->gameObject().SetActive(false);
    }
}

void Run::ReturnSpawnedToPool() const {
    if (!Plateform::Instance->parent) {
        return;
    }
    Transform& spawned = Plateform::Instance->parent->transform();
    for (int i = 0; i < spawned.childCount(); ++i) {
        Transform* child = spawned.GetChild(i);
        child->gameObject().SetActive(false);
        // The spot is local to the parent here, while ParkPlatformObjects uses the same numbers as
        // a world position. Under an unrotated, unscaled parent at z 1500 the child ends at world
        // z 1550.
        child->SetLocalPosition(ParkedPosition);
    }
}

void Run::ResetBallAngle() const {
    // Replaces the whole local rotation, so x and y tilt are cleared as well and the turn gathered
    // in the last run is dropped.
    Player::Instance->transform().SetLocalEulerAngles({0.0f, 0.0f, Player::Instance->startAngle});
}

void Run::StopSongSource() const {
    if (AudioSource* source = SongManager::Instance->audioSource) {
        source->Stop();
    }
}

void Run::PauseSong() const {
    SongManager::Instance->PauseSong();
}

void Run::ResetRunAndPlatform() const {
    GameManager::instance->ResetRunState();
    // This also moves the platform back to its z, picks the next colour set and repaints pipes and
    // ball, so a colour applied before this call can be replaced.
    Plateform::Instance->ResetForRun();
}

void Run::StartCountdown(Component& owner, float seconds) const {
    GameManager* game = GameManager::instance;
    // Both routines receive the same length, so the ticks cover the same span as the count. They
    // are started on `owner`, not on GameManager.
    owner.StartCoroutine(game->GameOverCountDown(seconds));
    owner.StartCoroutine(game->CountdownSound(seconds));
}

RunHud* Run::hud() const {
    return _engine.Get<RunHud>();
}

RunAds* Run::ads() const {
    return _engine.Get<RunAds>();
}

RunAnalytics* Run::analytics() const {
    return _engine.Get<RunAnalytics>();
}

}  // namespace orbitune
