/*
 * Turns changes of an object's active state and component list into its components' life steps. A
 * change is measured against the cached in-scene flag, and only a real difference walks the
 * components and then the children. Flags on each component keep Awake to one call and OnEnable
 * from repeating without an OnDisable between.
 */
#include "platform/GameObject.h"

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

#include <algorithm>

namespace orbitune {

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), _scene(&scene), _transform(*this) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const {
    return _scene->engine();
}

// Reads the parent's cached flag, so a parent must be updated before its children.
bool GameObject::ComputeActiveInHierarchy() const {
    const Transform* parent = _transform.parent();
    return _activeSelf && (!parent || parent->gameObject()._activeInHierarchy);
}

void GameObject::SetActive(bool active) {
    if (active == _activeSelf) {
        return;
    }
    bool was = activeInHierarchy();
    _activeSelf = active;
    OnHierarchyChanged(was);
}

// Under an inactive parent both values are false, so switching the own flag fires no step.
void GameObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
    bool now = ComputeActiveInHierarchy();
    if (now != wasActiveInHierarchy) {
        PropagateActivation(now);
    }
}

void GameObject::PropagateActivation(bool nowActive) {
    // Written before any step runs, so a step that calls SetActive compares against the new state.
    _activeInHierarchy = nowActive;
    Engine& eng = engine();
    // A step may add or remove components here. Walk the ones present now and pass over
    // any removed meanwhile; ones added meanwhile got their steps from Attach.
    for (const ComponentMark& mark : MarkComponents()) {
        Component* found = StillAttached(mark);
        if (!found || found->_destroyed) {
            continue;
        }
        Component& c = *found;
        if (nowActive) {
            if (!c._awoken) {
                c._awoken = true;
                c.Awake();
            }
            // Awake may have deactivated the object, so its state is read again here.
            if (c._enabled && !c._enabledStepDone && activeInHierarchy()) {
                c._enabledStepDone = true;
                _scene->Enlist(&c);
                c.OnEnable();
            }
        } else {
            if (c._enabledStepDone) {
                c._enabledStepDone = false;
                _scene->Dismiss(&c);
                c.OnDisable();
            }
            // Also reaches components that were already disabled, and runs after OnDisable so
            // routines started there stop too.
            eng.routines().StopAllOwnedBy(c);
        }
    }
    for (int i = 0; i < _transform.childCount(); ++i) {
        GameObject& child = _transform.GetChild(i)->gameObject();
        // If a step switched this object back, the nested call has already handled the children
        // and this walk leaves them alone.
        if (child._activeSelf && activeInHierarchy() == nowActive) {
            child.PropagateActivation(nowActive);
        }
    }
}

std::vector<GameObject::ComponentMark> GameObject::MarkComponents() const {
    std::vector<ComponentMark> marks;
    marks.reserve(_components.size());
    for (const auto& c : _components) {
        marks.push_back({c.get(), c->_order});
    }
    return marks;
}

Component* GameObject::StillAttached(const ComponentMark& mark) const {
    // Compared by address first, so a freed component is never read; the order number
    // tells a new component at a reused address from the one marked.
    for (const auto& c : _components) {
        if (c.get() == mark.component && c->_order == mark.order) {
            return c.get();
        }
    }
    return nullptr;
}

void GameObject::RemoveComponent(Component* component) {
    auto it = std::find_if(_components.begin(), _components.end(),
                           [component](const auto& c) { return c.get() == component; });
    if (it == _components.end()) {
        return;
    }
    // Held locally and off the list, the component stays alive through its last steps while
    // look-ups already miss it.
    std::unique_ptr<Component> removed = std::move(*it);
    _components.erase(it);
    if (!removed->_destroyed) {
        _scene->TearDown(*removed);
    }
    _scene->Bury(std::move(removed));
}

// The owner, list entry and registration come before Awake, which may use them. On an inactive
// object Awake waits for PropagateActivation.
void GameObject::Attach(std::unique_ptr<Component> component, std::uint8_t steps) {
    Component* c = component.get();
    c->_gameObject = this;
    c->_steps = steps;
    _components.push_back(std::move(component));
    _scene->Register(c);
    if (activeInHierarchy()) {
        c->_awoken = true;
        c->Awake();
        // Awake can change all of this. If it calls SetActive(false) and then SetActive(true), the
        // second call already ran OnEnable, and _enabledStepDone prevents another.
        if (c->_enabled && !c->_destroyed && activeInHierarchy() && !c->_enabledStepDone) {
            c->_enabledStepDone = true;
            _scene->Enlist(c);
            c->OnEnable();
        }
    }
}

}  // namespace orbitune
