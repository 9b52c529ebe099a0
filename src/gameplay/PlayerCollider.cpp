/*
 * Colours, rolls and animates one ball skin. Enabling the skin repaints it, so switching skins
 * brings the ball and trail to the current set's colour. Two animators are involved: the skin's
 * own for the swing, and the parent's, which RotatePlayer and AnimationOff switch. Either may be
 * absent.
 */
#include "gameplay/PlayerCollider.h"

#include "gameplay/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSelector.h"

#include <glm/gtc/quaternion.hpp>

namespace orbitune {

void PlayerCollider::Awake() {
    Transform* parent = transform().parent();
    _animator = parent ? parent->gameObject().GetComponent<Animator>() : nullptr;
}

void PlayerCollider::OnEnable() {
    CreatePlayerColor();
}

void PlayerCollider::FixedUpdate() {
    // The ball rolls about its own x axis.
    Transform& t = transform();
    // Multiplying on the right rolls about the ball's own axis; 36 fixed steps make a full turn.
    t.SetLocalRotation(t.localRotation() *
                       glm::angleAxis(glm::radians(RollDegreesPerStep), glm::vec3(1, 0, 0)));
}

// Points a clone at its own copies; the parent's animator is not remapped because Awake looks it
// up.
void PlayerCollider::RemapReferences(const CloneMap& map) {
    characterAnimator = map.Remap(characterAnimator);
    meshRenderer = map.Remap(meshRenderer);
}

void PlayerCollider::CreatePlayerColor() {
    if (!ColorSelector::Instance) {
        return;
    }
    CreatePlayerColor(ColorSelector::Instance->currentColorSet->playerColor);
}

void PlayerCollider::CreatePlayerColor(int nextPlayerColor) {
    // Stored before the palette check, so ParticleColorIndex reports the new colour even when
    // nothing can be painted.
    currentParticleColor = nextPlayerColor;
    ColorPalet* palette = ColorPalet::Instance;
    if (!palette) {
        return;
    }
    if (meshRenderer) {
        if (auto material = meshRenderer->material()) {
            material->SetMainColor(palette->GetBallColor(nextPlayerColor));
        }
    }
    // The trail belongs to the game manager, not to the skin, so the last skin painted decides its
    // colour.
    if (GameManager::instance && GameManager::instance->Player_trail) {
        GameManager::instance->Player_trail->startColor =
            palette->GetPlayerTrailColor(nextPlayerColor);
    }
}

void PlayerCollider::AnimateCharacter() {
    if (!characterAnimator) {
        return;
    }
    characterAnimator->SetTrigger(Idle);
    characterAnimator->SetTrigger(AttackLeft);
}

// AnimationOff during the wait stops the animator, but isRotating stays true until the 2 s have
// passed.
Routine PlayerCollider::RotatePlayer() {
    _rotate = true;
    if (_animator) {
        _animator->SetEnabled(true);
    }
    co_await WaitForSeconds(2.0);
    if (_animator) {
        _animator->SetEnabled(false);
    }
    _rotate = false;
}

void PlayerCollider::AnimationOff() {
    if (_animator) {
        _animator->SetEnabled(false);
    }
}

}  // namespace orbitune
