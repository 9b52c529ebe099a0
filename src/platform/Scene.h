#pragma once

#include "platform/GameObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace orbitune {

class Component;
class Engine;

// Maps the objects and components of a template to their copies, so copied components
// can point their references into the copy.
class CloneMap {
  public:
    void Add(const GameObject* original, GameObject* copy) { _objects[original] = copy; }
    void Add(const Component* original, Component* copy) { _components[original] = copy; }

    GameObject* Remap(GameObject* original) const;
    template <class T>
    T* Remap(T* original) const {
        if constexpr (std::is_same_v<std::remove_const_t<T>, GameObject>) {
            return Remap(static_cast<GameObject*>(original));
        } else {
            auto it = _components.find(original);
            return it == _components.end() ? original : static_cast<T*>(it->second);
        }
    }
    Transform* RemapTransform(Transform* original) const;

  private:
    std::unordered_map<const GameObject*, GameObject*> _objects;
    std::unordered_map<const Component*, Component*> _components;
};

// The one scene: owns its objects and runs the component steps in creation order.
class Scene {
  public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *_engine; }

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Copies a template object with its children and components (those that can be
    // copied); the copy keeps the template's active flags.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    // Destroyed at the end of the frame, with its children.
    void Destroy(GameObject* object);
    void DestroyImmediate(GameObject* object);

    GameObject* Find(std::string_view name) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& [component, typed] : OfType<T>()) {
            if (Usable(*component, includeInactive)) {
                return static_cast<T*>(typed);
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (const auto& [component, typed] : OfType<T>()) {
            if (Usable(*component, includeInactive)) {
                found.push_back(static_cast<T*>(typed));
            }
        }
        return found;
    }
    size_t ObjectCount() const { return _objects.size(); }

    // Frame steps, called by the engine.
    void RunFixedUpdate();
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    void FlushDestroyed();
    void DestroyAll();

    // The components each step visits, in registration order (tests read them).
    const std::vector<Component*>& StartList() const { return _startList.items; }
    const std::vector<Component*>& FixedUpdateList() const { return _fixedList.items; }
    const std::vector<Component*>& UpdateList() const { return _updateList.items; }
    const std::vector<Component*>& LateUpdateList() const { return _lateList.items; }

  private:
    friend class GameObject;
    friend class Component;
    // Components kept in registration order; `version` moves on every change, so a step
    // walking the list finds its place again after a component came or went.
    struct StepList {
        std::vector<Component*> items;
        std::uint64_t version = 0;
        void Insert(Component* component);
        void Remove(Component* component);
        size_t After(std::uint64_t order) const;
    };
    void Register(Component* component);
    // A component's enable step fired (it takes part in the frame from now on) or its
    // disable step did (it leaves every step).
    void Enlist(Component* component);
    void Dismiss(Component* component);
    // Every component of type T in creation order, with its T pointer; rebuilt only when
    // components come or go, so per-step look-ups cost no casts.
    using TypedList = std::vector<std::pair<Component*, void*>>;
    template <class T>
    const TypedList& OfType() const {
        auto& entry = _typeCache[std::type_index(typeid(T))];
        if (entry.version != _componentsVersion || !entry.built) {
            entry.list.clear();
            for (Component* c : _components) {
                if (auto* t = c ? dynamic_cast<T*>(c) : nullptr) {
                    entry.list.emplace_back(c, t);
                }
            }
            entry.version = _componentsVersion;
            entry.built = true;
        }
        return entry.list;
    }
    void Unregister(Component* component);
    static bool Usable(const Component& c, bool includeInactive);
    template <class Step>
    void RunStep(StepList& list, Step step);
    GameObject* CopyHierarchy(const GameObject& original, Transform* parent, CloneMap& map,
                              std::vector<std::pair<Component*, Component*>>& copies);
    void Free(GameObject* object);
    // The disable and destroy steps of a component leaving the scene.
    void TearDown(Component& component);
    // Kept until the end of the frame (GameObject::RemoveComponent).
    void Bury(std::unique_ptr<Component> component);
    static void RestoreActiveFlags(const GameObject& original, GameObject& copy);

    Engine* _engine;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components;
    std::vector<GameObject*> _pendingDestroy;
    std::vector<std::unique_ptr<Component>> _removedComponents;
    bool _hasDeadComponents = false;
    std::uint64_t _componentsVersion = 0;
    std::uint64_t _lastOrder = 0;
    StepList _startList;
    StepList _fixedList;
    StepList _updateList;
    StepList _lateList;
    struct TypeCacheEntry {
        std::uint64_t version = 0;
        bool built = false;
        TypedList list;
    };
    mutable std::unordered_map<std::type_index, TypeCacheEntry> _typeCache;
};

}  // namespace orbitune
