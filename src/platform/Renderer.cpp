/*
 * Keeps a list of material slots, each pairing a shared material with an optional private
 * instance. The calls without an index go to slot 0, and lookups go through a bounds check, so a
 * read outside the list gives null. Only materialAt makes an instance, on first use; assigning a
 * shared material drops it again.
 */
#include "platform/Renderer.h"

#include "platform/Material.h"

namespace orbitune {

Renderer::Renderer(std::shared_ptr<Material> sharedMaterial, std::string meshName)
    : mesh(std::move(meshName)) {
    // Going through the setter creates slot 0 even for a null material, while a
    // default-constructed renderer has no slots.
    SetSharedMaterial(std::move(sharedMaterial));
}

Renderer::Renderer(const Renderer& other) : Component(other), mesh(other.mesh) {
    _slots.reserve(other._slots.size());
    for (int slot = 0; slot < other.materialCount(); ++slot) {
        // The original's instance becomes the copy's shared material, so both draw with the same
        // object until materialAt on the copy splits them.
        _slots.push_back(Slot{other.drawnMaterialAt(slot), nullptr});
    }
}

Renderer::Slot* Renderer::SlotAt(int slot) {
    return slot >= 0 && slot < materialCount() ? &_slots[static_cast<size_t>(slot)] : nullptr;
}

const Renderer::Slot* Renderer::SlotAt(int slot) const {
    return slot >= 0 && slot < materialCount() ? &_slots[static_cast<size_t>(slot)] : nullptr;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterialAt(0);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterialAt(0, std::move(material));
}

std::shared_ptr<Material> Renderer::material() {
    return materialAt(0);
}

void Renderer::SetMaterialCount(int count) {
    // Shrinking drops the cut slots with their instances; a negative count is taken as 0.
    _slots.resize(static_cast<size_t>(count < 0 ? 0 : count));
}

std::shared_ptr<Material> Renderer::sharedMaterialAt(int slot) const {
    const Slot* s = SlotAt(slot);
    return s ? s->shared : nullptr;
}

void Renderer::SetSharedMaterialAt(int slot, std::shared_ptr<Material> material) {
    if (slot < 0) {
        return;
    }
    if (slot >= materialCount()) {
        // With one slot, setting slot 3 grows the list to 4 and leaves slots 1 and 2 empty.
        SetMaterialCount(slot + 1);
    }
    Slot& s = _slots[static_cast<size_t>(slot)];
    s.shared = std::move(material);
    s.instance.reset();
}

std::shared_ptr<Material> Renderer::materialAt(int slot) {
    Slot* s = SlotAt(slot);
    if (!s) {
        return nullptr;
    }
    if (!s->instance && s->shared) {
        s->instance = std::make_shared<Material>(*s->shared);
    }
    return s->instance;
}

std::shared_ptr<Material> Renderer::drawnMaterialAt(int slot) const {
    const Slot* s = SlotAt(slot);
    if (!s) {
        return nullptr;
    }
    return s->instance ? s->instance : s->shared;
}

bool Renderer::hasInstanceAt(int slot) const {
    const Slot* s = SlotAt(slot);
    return s && s->instance;
}

}  // namespace orbitune
