#pragma once

#include "platform/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace orbitune {

class Material;

// Draws a mesh of its object with one material per sub-mesh slot (usually one).
//
// Each slot holds a shared material (an asset, possibly used by many renderers) and,
// once the game asks for material(), a per-object instance copied from it. Writes
// through material() change this object only; writes through sharedMaterial() change
// every renderer that shares the asset. Assigning a material (SetMaterial or
// SetSharedMaterial) replaces the slot's shared material and drops its instance, so the
// next material() copies the new one. A disabled renderer (or an inactive object) is
// not drawn.
//
// What to draw is named by `mesh` (a mesh asset or a built-in shape the renderer
// knows, registered by the game); the renderer backend resolves it.
class Renderer : public Component {
  public:
    ORBITUNE_CLONABLE(Renderer)

    Renderer() = default;
    explicit Renderer(std::shared_ptr<Material> sharedMaterial, std::string meshName = {});

    std::string mesh;

    // Slot 0.
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This object's own instance of slot 0, made on first use (null when the slot has no
    // material at all).
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }

    int materialCount() const { return static_cast<int>(_slots.size()); }
    void SetMaterialCount(int count);
    std::shared_ptr<Material> sharedMaterialAt(int slot) const;
    void SetSharedMaterialAt(int slot, std::shared_ptr<Material> material);
    std::shared_ptr<Material> materialAt(int slot);
    // What the renderer draws with in a slot: the instance when one was made, else the
    // shared material. Does not make an instance.
    std::shared_ptr<Material> drawnMaterialAt(int slot) const;
    bool hasInstanceAt(int slot) const;

    // A copy draws with what the original draws with, and makes its own instance later.
    Renderer(const Renderer& other);

  private:
    struct Slot {
        std::shared_ptr<Material> shared;
        std::shared_ptr<Material> instance;
    };
    Slot* SlotAt(int slot);
    const Slot* SlotAt(int slot) const;

    std::vector<Slot> _slots;
};

}  // namespace orbitune
