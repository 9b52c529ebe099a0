/*
 * Claims the shared instance when the component wakes and gives it up on destruction.
 */
#include "services/ContentDbManager.h"

#include "platform/SingleInstance.h"

namespace orbitune {

void ContentDbManager::Awake() {
    ClaimSingleInstance(Instance, this);
}

void ContentDbManager::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

}  // namespace orbitune
