#include "platform/Scene.h"

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>
#include <exception>

namespace orbitune {

GameObject* CloneMap::Remap(GameObject* original) const {
    auto it = _objects.find(original);
    return it == _objects.end() ? original : it->second;
}

Transform* CloneMap::RemapTransform(Transform* original) const {
    if (!original) {
        return nullptr;
    }
    return &Remap(&original->gameObject())->transform();
}

Scene::Scene(Engine& engine) : _engine(&engine) {}

Scene::~Scene() {
    DestroyAll();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    _objects.push_back(std::move(object));
    if (parent) {
        raw->transform().SetParent(parent, false);
    }
    return raw;
}

GameObject* Scene::CopyHierarchy(const GameObject& original, Transform* parent, CloneMap& map,
                                 std::vector<std::pair<Component*, Component*>>& copies) {
    auto object = std::make_unique<GameObject>(*this, original.name);
    GameObject* copy = object.get();
    _objects.push_back(std::move(object));
    copy->tag = original.tag;
    copy->layer = original.layer;
    // Inactive until the whole copy is built, so no step runs on a half-made object.
    copy->_activeSelf = false;
    copy->_activeInHierarchy = false;
    if (parent) {
        copy->transform()._parent = parent;
        parent->_children.push_back(&copy->transform());
    }
    const Transform& from = original.transform();
    copy->transform().SetLocalPosition(from.localPosition());
    copy->transform().SetLocalRotation(from.localRotation());
    copy->transform()._eulerHint = from._eulerHint;
    copy->transform().SetLocalScale(from.localScale());
    map.Add(&original, copy);
    for (const auto& component : original.components()) {
        std::unique_ptr<Component> cloned = component->Clone();
        if (!cloned) {
            continue;
        }
        cloned->_gameObject = copy;
        map.Add(component.get(), cloned.get());
        copies.emplace_back(component.get(), cloned.get());
        copy->_components.push_back(std::move(cloned));
    }
    for (int i = 0; i < from.childCount(); ++i) {
        CopyHierarchy(from.GetChild(i)->gameObject(), &copy->transform(), map, copies);
    }
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& original, Transform* parent) {
    CloneMap map;
    std::vector<std::pair<Component*, Component*>> copies;
    GameObject* root = CopyHierarchy(original, nullptr, map, copies);
    for (auto& [from, to] : copies) {
        to->RemapReferences(map);
        Register(to);
    }
    // Children keep their template flags; the root is switched on last.
    RestoreActiveFlags(original, *root);
    if (parent) {
        root->transform().SetParent(parent, false);
    }
    root->SetActive(original.activeSelf());
    return root;
}

void Scene::RestoreActiveFlags(const GameObject& original, GameObject& copy) {
    for (int i = 0; i < original.transform().childCount(); ++i) {
        const GameObject& from = original.transform().GetChild(i)->gameObject();
        GameObject& to = copy.transform().GetChild(i)->gameObject();
        to._activeSelf = from._activeSelf;
        RestoreActiveFlags(from, to);
    }
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->_destroyPending) {
        return;
    }
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->_destroyPending = true;
        for (int i = 0; i < g->transform().childCount(); ++i) {
            stack.push_back(&g->transform().GetChild(i)->gameObject());
        }
    }
    _pendingDestroy.push_back(object);
}

void Scene::DestroyImmediate(GameObject* object) {
    if (!object) {
        return;
    }
    Destroy(object);
    FlushDestroyed();
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& object : _objects) {
        if (object->name == name && object->activeInHierarchy() && !object->_destroyPending) {
            return object.get();
        }
    }
    return nullptr;
}

bool Scene::Usable(const Component& c, bool includeInactive) {
    if (c._destroyed || c.gameObject()._destroyPending) {
        return false;
    }
    return includeInactive || c.gameObject().activeInHierarchy();
}

void Scene::Unregister(Component* component) {
    auto it = std::find(_components.begin(), _components.end(), component);
    if (it != _components.end()) {
        *it = nullptr;
        _hasDeadComponents = true;
        ++_componentsVersion;
    }
}

template <class Step>
void Scene::RunStep(Step step) {
    // Components created during a step wait for the next one.
    size_t count = _components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (!c || c->_destroyed || c->gameObject()._destroyPending || !c->isActiveAndEnabled()) {
            continue;
        }
        try {
            step(*c);
        } catch (const std::exception& e) {
            Log::Error(std::string("Component step failed on ") + c->gameObject().name + ": " +
                       e.what());
        }
    }
}

void Scene::RunFixedUpdate() {
    RunStep([](Component& c) {
        if (c._started) {
            c.FixedUpdate();
        }
    });
}

void Scene::RunStart() {
    if (!_startsPending) {
        return;
    }
    _startsPending = false;
    RunStep([](Component& c) {
        if (!c._started) {
            c._started = true;
            c.Start();
        }
    });
}

void Scene::RunUpdate() {
    RunStep([](Component& c) {
        if (c._started) {
            c.Update();
        }
    });
}

void Scene::RunLateUpdate() {
    RunStep([](Component& c) {
        if (c._started) {
            c.LateUpdate();
        }
    });
}

void Scene::Free(GameObject* object) {
    // Children first, so every component still sees its parents while it is torn down.
    while (object->transform().childCount() > 0) {
        Free(&object->transform().GetChild(object->transform().childCount() - 1)->gameObject());
    }
    Engine& eng = *_engine;
    for (auto& c : object->_components) {
        if (c->_destroyed) {
            continue;
        }
        if (c->_enabledStepDone) {
            c->_enabledStepDone = false;
            c->OnDisable();
        }
        eng.routines().StopAllOwnedBy(*c);
        eng.delayedCalls().CancelAll(*c);
        eng.tweens().KillAllOwnedBy(*c);
        if (c->_awoken) {
            c->OnDestroy();
        }
        c->_destroyed = true;
        Unregister(c.get());
    }
    object->transform().DetachFromParent();
    auto it = std::find_if(_objects.begin(), _objects.end(),
                           [object](const auto& o) { return o.get() == object; });
    if (it != _objects.end()) {
        _objects.erase(it);
    }
}

void Scene::FlushDestroyed() {
    while (!_pendingDestroy.empty()) {
        auto batch = std::move(_pendingDestroy);
        _pendingDestroy.clear();
        for (GameObject* object : batch) {
            auto alive = std::find_if(_objects.begin(), _objects.end(),
                                      [object](const auto& o) { return o.get() == object; });
            if (alive != _objects.end()) {
                Free(object);
            }
        }
    }
    if (_hasDeadComponents) {
        std::erase(_components, nullptr);
        _hasDeadComponents = false;
        ++_componentsVersion;
    }
}

void Scene::DestroyAll() {
    for (const auto& object : _objects) {
        if (!object->transform().parent()) {
            Destroy(object.get());
        }
    }
    FlushDestroyed();
    _objects.clear();
    _components.clear();
}

}  // namespace orbitune
