#pragma once

#include "platform/Component.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace orbitune {

class Collider;

// The scene's trigger physics. At each fixed step it tests every pair of active, enabled
// colliders of which at least one is a trigger (colliders of the same object excepted)
// and, for each pair that starts to overlap, calls OnTriggerEnter(other) on the enabled
// TriggerListener components of both objects. A pair raises one enter per overlap; it
// can enter again after it has stopped overlapping (or a collider was disabled).
//
// Place it on an object created after the gameplay objects so its step runs after their
// fixed steps. It offers itself as the engine service PhysicsWorld while it lives.
// It also holds the scene's layer names.
class PhysicsWorld : public Component {
  public:
    static constexpr int LayerCount = 32;

    PhysicsWorld();

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // Runs one overlap pass now (FixedUpdate does this each fixed step).
    void Step();

    // Layer names: "Default" is layer 0; others are set by the scene.
    void SetLayerName(int layer, std::string name);
    // The layer with this name, or -1.
    int NameToLayer(std::string_view name) const;
    std::string_view LayerToName(int layer) const;

    static bool Overlap(const Collider& a, const Collider& b);

  private:
    using PairKey = std::pair<uint64_t, uint64_t>;
    static void Notify(Collider& self, Collider& other);

    std::set<PairKey> _overlapping;
    std::array<std::string, LayerCount> _layerNames;
};

}  // namespace orbitune
