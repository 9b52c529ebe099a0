/*
 * Plays out the consequences of a judged disk hit. Each outcome starts with a vibration, longer
 * for an obstacle or a miss than for a good hit, and then reaches the score, health, HUD or
 * colours through the game's singletons and engine services. Nothing is stored here, so no call
 * depends on an earlier one.
 */
#include "gameplay/DiskCollisionControl.h"

#include "gameplay/GameManager.h"
#include "gameplay/ParticleManager.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerCollider.h"
#include "gameplay/RunHud.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "themes/PipeMaterialChanger.h"

namespace orbitune {

void DiskCollisionControl::Vibrate(int milliseconds) const {
    if (Device* device = engine().Get<Device>()) {
        device->Vibrate(milliseconds);
    }
}

void DiskCollisionControl::CollidedWithColorChanger(PlayerCollider* playerCollider,
                                                    int nextPlayerColor) {
    Vibrate(HitVibrationMs);
    if (ParticleManager* particles = ParticleManager::Instance) {
        // Set before the blast is generated, so that the new colour is already current when the
        // particles are made.
        particles->currentParticleColor = nextPlayerColor;
        if (playerCollider) {
            particles->GenerateBlastParticle(playerCollider->transform());
        }
    }
    if (PlayerCollider* current = Player::Instance->GetCurrentPlayerCollider()) {
        current->CreatePlayerColor(nextPlayerColor);
    }
    PipeMaterialChanger::Instance->ChangePipeMaterialColor(nextPlayerColor, true);
}

void DiskCollisionControl::CollidedWithAngle(Transform* ballTransform) {
    Vibrate(HitVibrationMs);
    // Without a particle manager or a ball only the blast is dropped; the point below still
    // counts.
    if (ParticleManager::Instance && ballTransform) {
        ParticleManager::Instance->GenerateBlastParticle(*ballTransform);
    }
    GameManager::instance->IncreaseScore();
}

void DiskCollisionControl::CollidedObstacle() {
    Vibrate(MissVibrationMs);
    // This can end the run inside the call, when it takes the last health point.
    GameManager::instance->ReduceHealth();
}

void DiskCollisionControl::CollidedMiss() {
    Vibrate(MissVibrationMs);
    if (RunHud* hud = engine().Get<RunHud>()) {
        hud->ShowMiss();
    }
}

}  // namespace orbitune
