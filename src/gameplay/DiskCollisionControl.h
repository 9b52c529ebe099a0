#pragma once

#include "platform/Component.h"

namespace orbitune {

class PlayerCollider;
class Transform;

// Turns a disk's judged outcome into its effects: vibration, particles, score, health,
// feedback images and the ball's colour.
class DiskCollisionControl : public Component {
  public:
    ORBITUNE_CLONABLE(DiskCollisionControl)

    static constexpr int HitVibrationMs = 35;
    static constexpr int MissVibrationMs = 50;

    void CollidedWithColorChanger(PlayerCollider* playerCollider, int nextPlayerColor);
    void CollidedWithAngle(Transform* ballTransform);
    void CollidedObstacle();
    void CollidedMiss();

  private:
    void Vibrate(int milliseconds) const;
};

}  // namespace orbitune
