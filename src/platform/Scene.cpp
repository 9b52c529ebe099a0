/*
 * Owns the game objects and drives their components through a frame: fixed update, start, update
 * and late update each walk their own list, sorted by the number Register hands out. Copying
 * builds a whole inactive hierarchy first, then remaps references and registers components, and
 * switches the root on last. Destruction has two phases: Destroy marks and queues, FlushDestroyed
 * tears down and frees. Version counters tell a running step, or a cached type look-up, that its
 * place or contents are stale.
 */
#include "platform/Scene.h"

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>
#include <exception>

namespace orbitune {

// An object outside the copied template comes back unchanged, so references to the rest of the
// scene survive the copy.
GameObject* CloneMap::Remap(GameObject* original) const {
    auto it = _objects.find(original);
    return it == _objects.end() ? original : it->second;
}

// Transforms have no map entries of their own; the look-up goes through the owning object, which
// is why null must be caught first.
Transform* CloneMap::RemapTransform(Transform* original) const {
    if (!original) {
        return nullptr;
    }
    return &Remap(&original->gameObject())->transform();
}

Scene::Scene(Engine& engine) : _engine(&engine) {}

// TearDown calls the engine's routines, delayed calls and tweens, so these must still exist when
// the scene is destroyed.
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

// Copies depth first and appends each original with its copy to `copies`. Instantiate registers
// them in that order, so a parent's components get lower order numbers than its children's.
// Nothing is remapped here, because a reference may lead to a part that is not copied yet.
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
    // Needs the finished map: a component on the root may refer to one on the last child.
    for (auto& [from, to] : copies) {
        to->RemapReferences(map);
        Register(to);
    }
    // Children keep their template flags; the root is switched on last.
    RestoreActiveFlags(original, *root);
    if (parent) {
        root->transform().SetParent(parent, false);
    }
    // The parent is already set and the child flags restored, so the activation sees the final
    // hierarchy.
    root->SetActive(original.activeSelf());
    return root;
}

// Pairs children by index, which works because CopyHierarchy copies every child in order. The
// root's own flag is left to Instantiate.
void Scene::RestoreActiveFlags(const GameObject& original, GameObject& copy) {
    for (int i = 0; i < original.transform().childCount(); ++i) {
        const GameObject& from = original.transform().GetChild(i)->gameObject();
        GameObject& to = copy.transform().GetChild(i)->gameObject();
        to._activeSelf = from._activeSelf;
        RestoreActiveFlags(from, to);
    }
}

// Marks the whole subtree at once, so Find, the type look-ups and the steps skip it from now on,
// but queues just the top object, since Free takes the children along. A second call on a marked
// object does nothing.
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
    // The flush empties the whole queue, so objects and components waiting for the end of the
    // frame go now too.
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

// Binary search by order number, so a component must be registered before it is inserted.
// Re-enabling an old component puts it back in its former place, not at the end; inserting it
// twice changes nothing.
void Scene::StepList::Insert(Component* component) {
    auto at = std::lower_bound(items.begin(), items.end(), component->_order,
                               [](const Component* c, std::uint64_t o) { return c->_order < o; });
    if (at == items.end() || *at != component) {
        items.insert(at, component);
        ++version;
    }
}

void Scene::StepList::Remove(Component* component) {
    auto at = std::lower_bound(items.begin(), items.end(), component->_order,
                               [](const Component* c, std::uint64_t o) { return c->_order < o; });
    if (at != items.end() && *at == component) {
        items.erase(at);
        ++version;
    }
}

// Index of the first component with a higher order number. With orders 3, 5, 9, After(5) is 2 and
// After(4) is 1; After(9) is 3, the end of the list.
size_t Scene::StepList::After(std::uint64_t order) const {
    auto at = std::upper_bound(items.begin(), items.end(), order,
                               [](std::uint64_t o, const Component* c) { return o < c->_order; });
    return static_cast<size_t>(at - items.begin());
}

void Scene::Register(Component* component) {
    // Numbers grow and are not reused, which gives the step lists a strict order and lets RunStep
    // tell new components from old ones.
    component->_order = ++_lastOrder;
    _components.push_back(component);
    ++_componentsVersion;
}

// A component waiting for Start is put into its update lists as well; those steps pass over it
// until `_started` is set.
void Scene::Enlist(Component* component) {
    if (!component->_started) {
        _startList.Insert(component);
    }
    if (component->_steps & kFixedUpdateStep) {
        _fixedList.Insert(component);
    }
    if (component->_steps & kUpdateStep) {
        _updateList.Insert(component);
    }
    if (component->_steps & kLateUpdateStep) {
        _lateList.Insert(component);
    }
}

void Scene::Dismiss(Component* component) {
    _startList.Remove(component);
    _fixedList.Remove(component);
    _updateList.Remove(component);
    _lateList.Remove(component);
}

bool Scene::Usable(const Component& c, bool includeInactive) {
    if (c._destroyed || c.gameObject()._destroyPending) {
        return false;
    }
    return includeInactive || c.gameObject().activeInHierarchy();
}

// Leaves a null in the slot instead of erasing it, so the other entries do not shift;
// FlushDestroyed removes the nulls together.
void Scene::Unregister(Component* component) {
    auto it = std::find(_components.begin(), _components.end(), component);
    if (it != _components.end()) {
        *it = nullptr;
        _hasDeadComponents = true;
        ++_componentsVersion;
    }
}

// Walks a list that its own steps may change. A std::exception from one component is logged and
// the walk goes on with the next.
template <class Step>
void Scene::RunStep(StepList& list, Step step) {
    // Components created during a step wait for the next one; those enabled or disabled
    // by an earlier component of the same step are met (or skipped) where they stand.
    const std::uint64_t newest = _lastOrder;
    std::uint64_t version = list.version;
    size_t i = 0;
    while (i < list.items.size()) {
        Component* c = list.items[i];
        // Kept in a local because the step may take the component out of the list, and its place
        // is then found by this number.
        const std::uint64_t order = c->_order;
        if (order > newest) {
            break;
        }
        if (!c->_destroyed && !c->gameObject()._destroyPending && c->isActiveAndEnabled()) {
            try {
                step(*c);
            } catch (const std::exception& e) {
                Log::Error(std::string("Component step failed on ") + c->gameObject().name + ": " +
                           e.what());
            }
        }
        // Say the orders are 3, 5, 9 and the component with 5 disables the one with 3. The list is
        // now 5, 9, so a plain increment to index 2 would miss 9, while After(5) gives 1.
        if (list.version != version) {
            version = list.version;
            i = list.After(order);
        } else {
            ++i;
        }
    }
}

void Scene::RunFixedUpdate() {
    RunStep(_fixedList, [](Component& c) {
        if (c._started) {
            c.FixedUpdate();
        }
    });
}

void Scene::RunStart() {
    RunStep(_startList, [this](Component& c) {
        if (!c._started) {
            // Set and removed before the call, so a Start that throws is not repeated, and
            // disabling and enabling inside Start does not queue it again.
            c._started = true;
            _startList.Remove(&c);
            c.Start();
        }
    });
}

void Scene::RunUpdate() {
    RunStep(_updateList, [](Component& c) {
        if (c._started) {
            c.Update();
        }
    });
}

void Scene::RunLateUpdate() {
    RunStep(_lateList, [](Component& c) {
        if (c._started) {
            c.LateUpdate();
        }
    });
}

void Scene::Free(GameObject* object) {
    // Children first, so every component still sees its parents while it is torn down.
    while (object->transform().childCount() > 0) {
        // Taking the last child relies on the nested Free detaching it from this object; that
        // lowers the count and ends the loop.
        Free(&object->transform().GetChild(object->transform().childCount() - 1)->gameObject());
    }
    for (auto& c : object->_components) {
        if (!c->_destroyed) {
            TearDown(*c);
        }
    }
    object->transform().DetachFromParent();
    auto it = std::find_if(_objects.begin(), _objects.end(),
                           [object](const auto& o) { return o.get() == object; });
    if (it != _objects.end()) {
        _objects.erase(it);
    }
}

// OnDisable runs just when the enable step had run, and OnDestroy just when the component had
// awoken. Routines, delayed calls and tweens are stopped after OnDisable, so those it starts are
// stopped too.
void Scene::TearDown(Component& c) {
    Engine& eng = *_engine;
    if (c._enabledStepDone) {
        c._enabledStepDone = false;
        c.OnDisable();
    }
    Dismiss(&c);
    eng.routines().StopAllOwnedBy(c);
    eng.delayedCalls().CancelAll(c);
    eng.tweens().KillAllOwnedBy(c);
    if (c._awoken) {
        c.OnDestroy();
    }
    c._destroyed = true;
    Unregister(&c);
}

void Scene::Bury(std::unique_ptr<Component> component) {
    _removedComponents.push_back(std::move(component));
}

void Scene::FlushDestroyed() {
    // OnDisable and OnDestroy may destroy further objects. These land in the emptied queue and are
    // handled by the next pass, not added to the batch being walked.
    while (!_pendingDestroy.empty()) {
        auto batch = std::move(_pendingDestroy);
        _pendingDestroy.clear();
        for (GameObject* object : batch) {
            // The object may have been freed along with an earlier one of the batch, so the
            // pointer is compared with the owned objects before it is used.
            auto alive = std::find_if(_objects.begin(), _objects.end(),
                                      [object](const auto& o) { return o.get() == object; });
            if (alive != _objects.end()) {
                Free(object);
            }
        }
    }
    _removedComponents.clear();
    if (_hasDeadComponents) {
        std::erase(_components, nullptr);
        _hasDeadComponents = false;
        ++_componentsVersion;
    }
}

void Scene::DestroyAll() {
    for (const auto& object : _objects) {
        // Roots are enough, as Destroy marks their children and Free releases them.
        if (!object->transform().parent()) {
            Destroy(object.get());
        }
    }
    FlushDestroyed();
    _objects.clear();
    _components.clear();
    for (StepList* list : {&_startList, &_fixedList, &_updateList, &_lateList}) {
        list->items.clear();
        ++list->version;
    }
}

}  // namespace orbitune
