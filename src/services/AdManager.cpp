/*
 * Registers the component as the shared instance on waking and releases it on destruction.
 */
#include "services/AdManager.h"

#include "platform/SingleInstance.h"

namespace orbitune {

void AdManager::Awake() {
    ClaimSingleInstance(instance, this);
}

void AdManager::OnDestroy() {
    ReleaseSingleInstance(instance, this);
}

}  // namespace orbitune
