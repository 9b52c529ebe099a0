/*
 * Connects a component to its object, scene and engine services. The accessors go through the
 * owning object, so they need a component that is already attached. SetEnabled keeps the scene's
 * step lists and the OnEnable/OnDisable pair in line with the flag, while routines and delayed
 * calls are passed to engine-wide stores with this component as their owner.
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace orbitune {

Component::~Component() = default;

Transform& Component::transform() const {
    return _gameObject->transform();
}
Engine& Component::engine() const {
    return _gameObject->engine();
}
Time& Component::time() const {
    return engine().time();
}
Input& Component::input() const {
    return engine().input();
}

bool Component::isActiveAndEnabled() const {
    // The object pointer is tested before it is used, so a component without an object counts as
    // inactive.
    return _enabled && !_destroyed && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    // The flag is stored even when the test below ends the call: before Awake, or under an
    // inactive object, only the wish is recorded and no hook runs.
    _enabled = enabled;
    if (!_gameObject || !_awoken || !_gameObject->activeInHierarchy() || _destroyed) {
        return;
    }
    if (enabled && !_enabledStepDone) {
        // Set before OnEnable runs, so a SetEnabled(false) made inside that hook finds the step
        // done and runs the matching OnDisable.
        _enabledStepDone = true;
        _gameObject->scene().Enlist(this);
        OnEnable();
    } else if (!enabled && _enabledStepDone) {
        _enabledStepDone = false;
        // The scene drops the component before the hook runs, the reverse of enabling.
        _gameObject->scene().Dismiss(this);
        OnDisable();
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!_gameObject || !_gameObject->activeInHierarchy() || _destroyed) {
        // An inactive object cannot run routines.
        return {};
    }
    return engine().routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    engine().routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    engine().routines().StopAllOwnedBy(*this);
}

void Component::Invoke(const std::string& name, float delaySeconds, std::function<void()> call) {
    const Time& t = time();
    // The due time is absolute: at game time 12 a delay of 1.5 is due at 13.5. The current frame
    // number goes along so that the call can be held back until a later frame.
    engine().delayedCalls().Schedule(*this, name, t.timeAsDouble() + delaySeconds, t.frameCount(),
                                     std::move(call));
}

void Component::CancelInvoke(const std::string& name) {
    engine().delayedCalls().Cancel(*this, name);
}

void Component::CancelInvoke() {
    engine().delayedCalls().CancelAll(*this);
}

bool Component::IsInvoking(const std::string& name) const {
    return engine().delayedCalls().IsPending(*this, name);
}

}  // namespace orbitune
