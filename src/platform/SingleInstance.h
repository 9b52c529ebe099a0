#pragma once

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace orbitune {

// The single-instance rule of managers: the first instance claims the static slot in
// Awake; a later one destroys its own scene object and reports false.
template <class T>
bool ClaimSingleInstance(T*& slot, T* self) {
    if (slot && slot != self) {
        self->gameObject().scene().Destroy(&self->gameObject());
        return false;
    }
    slot = self;
    return true;
}

// Managers that keep the first instance but do not destroy a second one.
template <class T>
void ClaimInstance(T*& slot, T* self) {
    if (!slot) {
        slot = self;
    }
}

// In OnDestroy: frees the slot if this instance holds it.
template <class T>
void ReleaseSingleInstance(T*& slot, const T* self) {
    if (slot == self) {
        slot = nullptr;
    }
}

// A role a manager plays for a lower layer (an interface the lower layer owns): the
// manager provides itself to the engine in Awake, the lower layer finds it with
// engine().Get<Role>(), and OnDestroy withdraws it if it is still the one provided.
template <class Role>
void ProvideRole(Engine& engine, Role* self) {
    engine.Provide<Role>(self);
}

template <class Role>
void WithdrawRole(Engine& engine, const Role* self) {
    if (engine.Get<Role>() == self) {
        engine.Provide<Role>(nullptr);
    }
}

}  // namespace orbitune
