/*
 * Finds pairs of colliders that begin to overlap and tells both objects once per overlap. Step
 * gathers the active colliders, tests pairs with a function chosen by shape, and compares the
 * result with the pair set kept from the step before; new pairs are then notified in both
 * directions. The overlap tests are strict, so shapes that merely touch do not overlap. A table of
 * layer names is kept alongside and plays no part in the tests.
 */
#include "platform/PhysicsWorld.h"

#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "platform/TriggerListener.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace orbitune {
namespace {

using WorldBox = BoxCollider::WorldBox;

bool SpheresOverlap(const SphereCollider& a, const SphereCollider& b) {
    float reach = a.worldRadius() + b.worldRadius();
    glm::vec3 d = a.worldCenter() - b.worldCenter();
    // Comparing squares avoids a square root. Radii 1 and 2 with centres 3 apart give 9 < 9, so
    // touching spheres do not overlap.
    return glm::dot(d, d) < reach * reach;
}

bool SphereBoxOverlap(const SphereCollider& sphere, const BoxCollider& box) {
    WorldBox b = box.worldBox();
    glm::vec3 offset = sphere.worldCenter() - b.center;
    // Closest point of the box to the sphere's centre, in the box's own axes.
    glm::vec3 closest = b.center;
    // Works axis by axis, which relies on the box axes being perpendicular unit vectors. A centre
    // 5 along an axis with half extent 2 is clamped to 2, leaving a gap of 3.
    for (int axis = 0; axis < 3; ++axis) {
        float along = glm::dot(offset, b.axes[axis]);
        along = std::clamp(along, -b.halfExtents[axis], b.halfExtents[axis]);
        closest += b.axes[axis] * along;
    }
    glm::vec3 d = sphere.worldCenter() - closest;
    float r = sphere.worldRadius();
    return glm::dot(d, d) < r * r;
}

// Half the box's extent projected on an axis.
float ProjectedRadius(const WorldBox& box, glm::vec3 axis) {
    float r = 0.0f;
    // Absolute values pick the corner that reaches furthest: a box with half extents 1 seen along
    // the x-y diagonal gives 0.707 + 0.707 = 1.414.
    for (int i = 0; i < 3; ++i) {
        r += box.halfExtents[i] * std::abs(glm::dot(box.axes[i], axis));
    }
    return r;
}

// Separating axis test over the 15 candidate axes of two boxes.
bool BoxesOverlap(const BoxCollider& first, const BoxCollider& second) {
    WorldBox a = first.worldBox();
    WorldBox b = second.worldBox();
    glm::vec3 between = b.center - a.center;
    // An axis separates the boxes when their centres lie at least the two projected radii apart
    // along it; one such axis proves there is no overlap.
    auto separates = [&](glm::vec3 axis) {
        float length = glm::length(axis);
        if (length < 1e-6f) {
            return false;  // parallel edges: covered by the face axes
        }
        axis /= length;
        return std::abs(glm::dot(between, axis)) >=
               ProjectedRadius(a, axis) + ProjectedRadius(b, axis);
    };
    // The six face axes go first, then the nine edge cross products; the boxes overlap only when
    // none of the 15 separates them.
    for (int i = 0; i < 3; ++i) {
        if (separates(a.axes[i]) || separates(b.axes[i])) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (separates(glm::cross(a.axes[i], b.axes[j]))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    _layerNames[0] = "Default";
}

void PhysicsWorld::Awake() {
    // The first world to wake holds the service; a later one stays in the scene, but its
    // FixedUpdate does nothing while the first holds the service.
    if (engine().Get<PhysicsWorld>() && engine().Get<PhysicsWorld>() != this) {
        Log::Warning("A second PhysicsWorld in the scene is ignored");
        return;
    }
    engine().Provide<PhysicsWorld>(this);
}

void PhysicsWorld::OnDestroy() {
    // Only the holder withdraws the service, so destroying an ignored second world leaves the
    // first one working.
    if (engine().Get<PhysicsWorld>() == this) {
        engine().Provide<PhysicsWorld>(nullptr);
    }
}

void PhysicsWorld::FixedUpdate() {
    if (engine().Get<PhysicsWorld>() == this) {
        Step();
    }
}

bool PhysicsWorld::Overlap(const Collider& a, const Collider& b) {
    using Shape = Collider::Shape;
    if (a.shape() == Shape::Sphere && b.shape() == Shape::Sphere) {
        return SpheresOverlap(static_cast<const SphereCollider&>(a),
                              static_cast<const SphereCollider&>(b));
    }
    if (a.shape() == Shape::Box && b.shape() == Shape::Box) {
        return BoxesOverlap(static_cast<const BoxCollider&>(a), static_cast<const BoxCollider&>(b));
    }
    // Equal shapes are handled above, so the rest is taken as one sphere and one box, with the
    // sphere passed first. The casts rely on shape() matching the concrete class.
    if (a.shape() == Shape::Sphere) {
        return SphereBoxOverlap(static_cast<const SphereCollider&>(a),
                                static_cast<const BoxCollider&>(b));
    }
    return SphereBoxOverlap(static_cast<const SphereCollider&>(b),
                            static_cast<const BoxCollider&>(a));
}

void PhysicsWorld::Step() {
    std::vector<Collider*> colliders = gameObject().scene().FindObjectsOfType<Collider>();
    // A disabled collider thereby drops out of the pair set, and enters again if it is enabled
    // while still overlapping.
    std::erase_if(colliders, [](const Collider* c) { return !c->isActiveAndEnabled(); });

    std::set<PairKey> overlapping;
    std::vector<std::pair<Collider*, Collider*>> entered;
    for (size_t i = 0; i < colliders.size(); ++i) {
        // Starting at i + 1 visits each pair once; 100 colliders make 4950 pairs, so the cost
        // grows with the square of the count.
        for (size_t j = i + 1; j < colliders.size(); ++j) {
            Collider* a = colliders[i];
            Collider* b = colliders[j];
            if (!(a->isTrigger || b->isTrigger) || &a->gameObject() == &b->gameObject()) {
                continue;
            }
            if (!Overlap(*a, *b)) {
                continue;
            }
            // Ordering the ids gives a pair the same key whichever collider is found first: 7 and
            // 3 become (3, 7). The copy into PairKey matters because std::minmax returns
            // references.
            PairKey key = std::minmax(a->id(), b->id());
            overlapping.insert(key);
            if (!_overlapping.contains(key)) {
                entered.emplace_back(a, b);
            }
        }
    }
    // Replaced before the handlers run, so one that calls Step itself finds these pairs already
    // known.
    _overlapping = std::move(overlapping);

    // Every enter found in this step is delivered, even when an earlier handler of the
    // step switched one of the colliders off.
    for (auto [a, b] : entered) {
        Notify(*a, *b);
        Notify(*b, *a);
    }
}

void PhysicsWorld::Notify(Collider& self, Collider& other) {
    GameObject& object = self.gameObject();
    // Checked at delivery, since an earlier handler of the same step may have destroyed or
    // deactivated the object.
    if (object.IsDestroyed() || !object.activeInHierarchy()) {
        return;
    }
    for (TriggerListener* listener : object.GetComponents<TriggerListener>()) {
        // A listener that is not a Component has no enabled flag and is called regardless.
        auto* component = dynamic_cast<Component*>(listener);
        if (component && !component->enabled()) {
            continue;
        }
        // Caught per listener, so one that throws a standard exception does not keep the others
        // from hearing of the overlap.
        try {
            listener->OnTriggerEnter(other);
        } catch (const std::exception& e) {
            Log::Error("Trigger handler failed on " + object.name + ": " + e.what());
        }
    }
}

void PhysicsWorld::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= LayerCount) {
        Log::Warning("Layer " + std::to_string(layer) + " is outside 0.." +
                     std::to_string(LayerCount - 1) + "; name \"" + name + "\" ignored");
        return;
    }
    _layerNames[static_cast<size_t>(layer)] = std::move(name);
}

int PhysicsWorld::NameToLayer(std::string_view name) const {
    // Unnamed layers hold empty strings, so an empty name would otherwise find the first of them.
    if (name.empty()) {
        return -1;
    }
    // When two layers share a name, the lower number wins.
    for (int layer = 0; layer < LayerCount; ++layer) {
        if (_layerNames[static_cast<size_t>(layer)] == name) {
            return layer;
        }
    }
    return -1;
}

std::string_view PhysicsWorld::LayerToName(int layer) const {
    if (layer < 0 || layer >= LayerCount) {
        return {};
    }
    return _layerNames[static_cast<size_t>(layer)];
}

}  // namespace orbitune
