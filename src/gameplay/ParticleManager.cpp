/*
 * Moves the burst of the current ball colour to a hit and restarts it. The pointer overload
 * filters out null and passes on to the reference overload, which checks the colour index.
 */
#include "gameplay/ParticleManager.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"
#include "platform/Transform.h"

#include <string>

namespace orbitune {

void ParticleManager::Awake() {
    ClaimSingleInstance(Instance, this);
}

void ParticleManager::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

void ParticleManager::GenerateBlastParticle(Transform* parentTransform) {
    if (!parentTransform) {
        Log::Warning("Hit burst requested without a position");
        return;
    }
    GenerateBlastParticle(*parentTransform);
}

void ParticleManager::GenerateBlastParticle(Transform& parentTransform) {
    int index = currentParticleColor;
    // The index is tested while still signed, since a negative value cast to size_t would become
    // huge. A null slot is refused like a bad index, and no burst changes.
    if (index < 0 || index >= static_cast<int>(allParticleSystems.size()) ||
        !allParticleSystems[static_cast<size_t>(index)]) {
        Log::Error("No hit burst for ball colour " + std::to_string(index) + " (" +
                   std::to_string(allParticleSystems.size()) + " bursts)");
        return;
    }
    Transform& burst = *allParticleSystems[static_cast<size_t>(index)];
    // The position is copied once, so later movement of the given transform does not carry the
    // burst along.
    burst.SetPosition(parentTransform.position());
    burst.SetLocalScale(glm::vec3(1.0f));
    // Switching the effect off and on restarts it.
    burst.gameObject().SetActive(false);
    burst.gameObject().SetActive(true);
}

}  // namespace orbitune
