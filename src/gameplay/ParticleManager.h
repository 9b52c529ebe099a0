#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <vector>

namespace orbitune {

class Transform;

// Plays the hit burst in the current ball colour: one burst effect per ball colour.
class ParticleManager : public Component {
  public:
    static inline ParticleManager* Instance = nullptr;

    // Scene-set: the burst effects, indexed like the ball colours.
    std::vector<Transform*> allParticleSystems;
    // The ball colour index whose burst plays.
    int32_t currentParticleColor = 0;

    void Awake() override;
    void OnDestroy() override;

    // Moves the current colour's burst to `parentTransform` and restarts it.
    void GenerateBlastParticle(Transform& parentTransform);
    void GenerateBlastParticle(Transform* parentTransform);
};

}  // namespace orbitune
