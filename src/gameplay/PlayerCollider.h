#pragma once

#include "platform/Animator.h"
#include "platform/Component.h"
#include "themes/ThemeTargets.h"

#include <cstdint>

namespace orbitune {

class Renderer;

// A ball skin, a child of the ball controller. It paints the ball and its trail in a
// ball colour, rolls the ball at every fixed step and plays the skin's character
// animation when a disk approaches.
class PlayerCollider : public Component, public BallPaint {
  public:
    ORBITUNE_CLONABLE(PlayerCollider)

    static constexpr float RollDegreesPerStep = 10.0f;

    // Animation trigger ids.
    static constexpr int32_t AttackLeft = Animator::StringToHash("AttackLeft");
    static constexpr int32_t AttackRight = Animator::StringToHash("AttackRight");
    static constexpr int32_t Idle = Animator::StringToHash("Idle");

    // Ball colour index this skin shows.
    int32_t currentParticleColor = 0;
    // Scene-set: the skin's character animation (may be absent) and the ball's renderer.
    Animator* characterAnimator = nullptr;
    Renderer* meshRenderer = nullptr;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void RemapReferences(const CloneMap& map) override;

    // Paints with the current colour set's ball colour.
    void CreatePlayerColor() override;
    int32_t ParticleColorIndex() const override { return currentParticleColor; }
    // Paints with ball colour index nextPlayerColor: the ball's main colour and the
    // trail's start colour.
    void CreatePlayerColor(int nextPlayerColor);
    // The approach swing: Idle, then AttackLeft, on the character animator if there is one.
    void AnimateCharacter();
    // Runs the parent's animator for 2 s (for animation events).
    Routine RotatePlayer();
    // Stops the parent's animator.
    void AnimationOff();

    bool isRotating() const { return _rotate; }
    Animator* parentAnimator() const { return _animator; }

  private:
    bool _rotate = false;
    Animator* _animator = nullptr;
    int32_t _counter = 0;
};

}  // namespace orbitune
