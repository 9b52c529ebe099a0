#pragma once

#include "content/SongsDataUpdater.h"
#include "gameplay/Disk.h"
#include "gameplay/DiskCollisionControl.h"
#include "gameplay/Note.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "support/ThemesFixture.h"

#include <memory>
#include <string>

namespace orbitune::testing {

// The theme scene plus pooled disks: each an inactive ring object with its renderer (a
// per-object instance of one shared ring material), its Note, its DiskCollisionControl and its Disk
// of 72 slots.
class DiskFixture : public ThemesFixture {
  protected:
    std::shared_ptr<Material> ringMaterial = std::make_shared<Material>("Orbitune/Ring", "Ring");

    Disk* MakeDisk(const std::string& name, int slots = 72) {
        // A disk reads the current song's overrides from the catalogue.
        if (!SongsDataUpdater::Instance) {
            engine.scene().CreateObject("SongsDataUpdater")->AddComponent<SongsDataUpdater>();
        }
        GameObject* object = engine.scene().CreateObject(name);
        object->SetActive(false);
        Renderer* ring = object->AddComponent<Renderer>(ringMaterial, "ring");
        object->AddComponent<Note>();
        object->AddComponent<DiskCollisionControl>();
        Disk* disk = object->AddComponent<Disk>();
        disk->meshRenderers.assign(static_cast<size_t>(slots), ring);
        return disk;
    }

    static std::shared_ptr<Material> RingOf(Disk* disk) {
        return disk->gameObject().GetComponent<Renderer>()->material();
    }
    static Note* NoteOf(Disk* disk) { return disk->gameObject().GetComponent<Note>(); }

    // The slots as runs, e.g. "S12 E6 O21": S score, O obstacle, E empty.
    static std::string Runs(const Disk& disk) {
        std::string runs;
        const auto& kinds = disk.slotKinds();
        for (size_t i = 0; i < kinds.size();) {
            size_t j = i;
            while (j < kinds.size() && kinds[j] == kinds[i]) {
                ++j;
            }
            const char letter = kinds[i] == Disk::SlotKind::Score      ? 'S'
                                : kinds[i] == Disk::SlotKind::Obstacle ? 'O'
                                                                       : 'E';
            runs += (runs.empty() ? "" : " ") + std::string(1, letter) + std::to_string(j - i);
            i = j;
        }
        return runs;
    }
};

}  // namespace orbitune::testing
