#pragma once

#include "platform/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace orbitune {

class Component;
class Engine;
class Scene;

// A scene object: name, tag, layer, its own active flag, a transform and components.
// It is active in the scene when it and all its parents are active.
class GameObject {
  public:
    GameObject(Scene& scene, std::string objectName);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    Scene& scene() const { return *_scene; }
    Engine& engine() const;

    bool activeSelf() const { return _activeSelf; }
    // Kept up to date on every activation and parent change, so it costs no walk.
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool IsDestroyed() const { return _destroyPending; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component), T::template StepsOf<T>());
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (auto* found = dynamic_cast<T*>(c.get())) {
                return found;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                found.push_back(t);
            }
        }
        return found;
    }

    // This object first, then its parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &_transform; t; t = t->parent()) {
            if (T* found = t->gameObject().GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    // This object first, then its children depth-first; inactive children only if asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (T* found = GetComponent<T>()) {
            return found;
        }
        for (int i = 0; i < _transform.childCount(); ++i) {
            const GameObject& child = _transform.GetChild(i)->gameObject();
            if (!includeInactive && !child.activeInHierarchy()) {
                continue;
            }
            if (T* found = child.GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // Takes a component off this object at once: it gets its disable and destroy steps,
    // leaves every frame step, and no look-up finds it again. Its memory lasts until the
    // end of the frame, so a component may remove itself from inside one of its steps.
    void RemoveComponent(Component* component);

  private:
    friend class Transform;
    friend class Scene;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        for (auto* t : GetComponents<T>()) {
            out.push_back(t);
        }
        for (int i = 0; i < _transform.childCount(); ++i) {
            const GameObject& child = _transform.GetChild(i)->gameObject();
            if (includeInactive || child.activeInHierarchy()) {
                child.CollectInChildren<T>(out, includeInactive);
            }
        }
    }

    void Attach(std::unique_ptr<Component> component, std::uint8_t steps);
    // Called after the own flag or the parent changed; fires the enable and disable steps
    // of every object whose in-scene state changed.
    void OnHierarchyChanged(bool wasActiveInHierarchy);
    void PropagateActivation(bool nowActive);
    // A component as it was when a walk began: its order number is never reused.
    struct ComponentMark {
        Component* component;
        std::uint64_t order;
    };
    std::vector<ComponentMark> MarkComponents() const;
    Component* StillAttached(const ComponentMark& mark) const;

    Scene* _scene;
    Transform _transform;
    bool ComputeActiveInHierarchy() const;

    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyPending = false;
    std::vector<std::unique_ptr<Component>> _components;
};

}  // namespace orbitune
