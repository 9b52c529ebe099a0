/*
 * Turns one disk's level data into a ring: a score area, gaps and obstacle areas, written as
 * angles into the ring's material and handed to the disk's Note. SetDiskData and SetRotation store
 * the values, and enabling the object runs CreateDisk, which lays out the slots and then writes
 * the result. Data should therefore be set before the disk is enabled, since the setters do not
 * redraw the ring.
 */
#include "gameplay/Disk.h"

#include "content/SongsDataUpdater.h"
#include "gameplay/Note.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSelector.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orbitune {

namespace {

// Share of each obstacle area: the degrees left after one gap per area, split
// evenly (integer division truncating toward zero). Widened so a broken level
// cannot overflow.
int ObstacleShare(int remaining, int space, int areas) {
    // With 300 degrees left, gaps of 20 and 2 areas, each area gets (300 - 40) / 2 = 130. The
    // number of areas must not be zero; LayOutSlots calls this only with at least one left. Gaps
    // larger than what remains give a negative share.
    int64_t share = (int64_t{remaining} - int64_t{space} * areas) / areas;
    return static_cast<int>(std::clamp<int64_t>(share, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

}  // namespace

void Disk::OnEnable() {
    CreateDisk();
}

void Disk::RemapReferences(const CloneMap& map) {
    // A clone starts with pointers into the original, so they are redirected to its own parts. The
    // material is dropped rather than remapped, and CreateDisk fetches the clone's own; otherwise
    // the clone would paint the original's ring.
    _note = map.Remap(_note);
    for (Renderer*& renderer : meshRenderers) {
        renderer = map.Remap(renderer);
    }
    _material.reset();
}

void Disk::ApplyLevelOverrides(int newSupplyNumber, int newSupplySpace) {
    supplyNumber = newSupplyNumber;
    supplySpace = newSupplySpace;
    const NewLevelData* level = SongsDataUpdater::Instance->GetCurrentSongData();
    if (!level) {
        return;
    }
    // A negative level value forces its opposite onto every disk of the level.
    if (level->sameSupplyNumber < 0) {
        // A level value of -3 gives every disk 3 obstacle areas; zero or a positive value leaves
        // the disk's own number.
        supplyNumber = -level->sameSupplyNumber;
    }
    if (level->sameSupplySpace < 0) {
        supplySpace = -level->sameSupplySpace;
    }
}

void Disk::SetDiskData(int newType, int newColor, int newSupplyNumber, int newSupplySpace,
                       int newAreaAngle) {
    obstacleAreaStart = 0;
    obstacleAreaEnd = 0;
    obstacleAreaTwoStart = 0;
    obstacleAreaTwoEnd = 0;
    type = newType;
    color = newColor;
    ApplyLevelOverrides(newSupplyNumber, newSupplySpace);
    angleArea = newAreaAngle;

    _note = gameObject().GetComponent<Note>();
    if (!_note) {
        Log::Error(fmt::format("Disk {}: '{}' has no Note", index, gameObject().name));
    } else {
        _note->SetCollisionData(static_cast<float>(newAreaAngle));
    }

    if (IsColorChanger()) {
        ColorSelector* selector = ColorSelector::Instance;
        if (!selector) {
            Log::Error("Disk: a colour changer needs the scene's ColorSelector");
            return;
        }
        // The new set has to be picked before its colour is read, or the note would announce the
        // previous one.
        selector->SetRandomSet();
        if (_note) {
            _note->SetNextPlayerColor(selector->currentColorSet->playerColor);
        }
    }
}

void Disk::SetRotation(float rotationAmount, float rotationIndex) {
    // Stored already converted, so the readers of these fields must not apply the offset or scale
    // again.
    _rotationAmount = rotationAmount - kRotationOffset;
    _rotationIndex = rotationIndex * kRotationIndexScale;
}

void Disk::CreateDisk() {
    Renderer* ring = gameObject().GetComponent<Renderer>();
    _material = ring ? ring->material() : nullptr;
    if (!_material) {
        Log::Error(fmt::format("Disk {}: '{}' has no ring renderer with a material", index,
                               gameObject().name));
    }
    // The layout writes a range only when an area begins. Without this reset, a disk enabled again
    // with fewer areas would keep old obstacle ranges.
    obstacleAreaStart = 0;
    obstacleAreaEnd = 0;
    obstacleAreaTwoStart = 0;
    obstacleAreaTwoEnd = 0;

    LayOutSlots();
    WriteMaterial();

    // Has to follow LayOutSlots, which works out the ranges passed here.
    if (_note) {
        _note->SetObstacleData(
            type, static_cast<float>(obstacleAreaStart), static_cast<float>(obstacleAreaEnd),
            static_cast<float>(obstacleAreaTwoStart), static_cast<float>(obstacleAreaTwoEnd));
    }
}

void Disk::MarkSlot(int slot, SlotKind kind) {
    _slotKinds[static_cast<size_t>(slot)] = kind;
    std::string& trace = kind == SlotKind::Score      ? angleColorString
                         : kind == SlotKind::Obstacle ? obstacleColorString
                                                      : spaceString;
    // Each entry is preceded by a comma, so slots 0 to 2 read ",0,1,2".
    trace += ',';
    trace += std::to_string(slot);
}

// Lays the score area, then a gap, then each obstacle area followed by a gap,
// in whole 5-degree slots. Only the first obstacle area and the last of the
// others get ranges.
void Disk::LayOutSlots() {
    const int slots = static_cast<int>(meshRenderers.size());
    _slotKinds.assign(static_cast<size_t>(slots), SlotKind::Empty);
    angleColorString.clear();
    obstacleColorString.clear();
    spaceString.clear();

    // Worked example for a 360-degree circle of 72 slots with a score area of 60, 2 obstacle areas
    // and gaps of 20. Score takes 0 to 60 and a gap runs to 80. The first area gets (280 - 40) / 2
    // = 120 and spans 80 to 200, a gap runs to 220, the second area gets (140 - 20) / 1 = 120 and
    // spans 220 to 340, and the last gap closes the circle.
    int scoreLeft = angleArea;
    int gapLeft = supplySpace;
    int areasLeft = supplyNumber;
    int notLaid = kFullCircle;
    bool inObstacle = false;
    bool firstObstacle = true;
    int scoreSlots = 0;

    int slot = 0;
    while (slot < slots) {
        // Counts down the score area first and, once an obstacle has begun, the current obstacle
        // area. A remainder below one slot still takes a whole one, so 12 degrees fill 3 slots, or
        // 15 degrees.
        if (scoreLeft >= 1) {
            scoreLeft -= kSlotDegrees;
            notLaid -= kSlotDegrees;
            if (!inObstacle) {
                MarkSlot(slot, SlotKind::Score);
                ++scoreSlots;
            } else {
                MarkSlot(slot, SlotKind::Obstacle);
                (firstObstacle ? obstacleAreaEnd : obstacleAreaTwoEnd) += kSlotDegrees;
            }
            ++slot;
        } else if (gapLeft >= 1) {
            gapLeft -= kSlotDegrees;
            notLaid -= kSlotDegrees;
            MarkSlot(slot, SlotKind::Empty);
            ++slot;
        } else if (areasLeft >= 1) {
            // A new obstacle area begins here; it takes no slot of its own.
            int start = kFullCircle - notLaid;
            if (inObstacle) {
                obstacleAreaTwoStart = start;
                obstacleAreaTwoEnd = start;
                firstObstacle = false;
            } else {
                obstacleAreaStart = start;
                obstacleAreaEnd = start;
            }
            // Refilled together with the area's length, so a gap follows once the area is used up.
            // A share of zero or less leaves the area empty and goes straight to the gap.
            gapLeft = supplySpace;
            scoreLeft = ObstacleShare(notLaid, supplySpace, areasLeft);
            // This branch does not advance the slot, so the falling count is what keeps the loop
            // from staying here.
            --areasLeft;
            inObstacle = true;
        } else {
            MarkSlot(slot, SlotKind::Empty);
            ++slot;
        }
    }
    angleAreaStart = 0;
    angleAreaEnd = scoreSlots * kSlotDegrees;
}

void Disk::WriteMaterial() {
    if (!_material) {
        return;
    }
    const ColorPalet* palet = ColorPalet::Instance;
    const ColorSelector* selector = ColorSelector::Instance;
    if (palet && selector) {
        // The set current at this moment colours the ring. This class does not recolour a ring
        // already laid out when the selector changes later.
        const ColorSet& set = *selector->currentColorSet;
        _material->SetColor("_Color1", palet->GetBallColor(set.playerColor));
        _material->SetColor("_Color2", palet->GetObstacleColor(set.obstacleColorOne));
        _material->SetColor("_Color4", palet->GetObstacleColor(set.obstacleColorTwo));
    } else {
        Log::Error(
            "Disk: the scene needs a ColorPalet and a ColorSelector to "
            "colour the rings");
    }
    // Brings angles above 180 to their negative equal: 270 becomes -90, while 180 stays.
    float rotation = _rotationAmount > 180.0f ? _rotationAmount - 360.0f : _rotationAmount;
    _material->SetFloat("_Rotation", rotation);
    _material->SetFloat("_Angle1Start", 0.0f);
    _material->SetFloat("_Angle1End", static_cast<float>(angleArea));
    _material->SetFloat("_Angle2Start", static_cast<float>(obstacleAreaStart));
    _material->SetFloat("_Angle2End", static_cast<float>(obstacleAreaEnd));
    _material->SetFloat("_Angle4Start", static_cast<float>(obstacleAreaTwoStart));
    _material->SetFloat("_Angle4End", static_cast<float>(obstacleAreaTwoEnd));
    // An empty range removes a cut-out left by ToggleMeshRendererWithAngle.
    _material->SetFloat("_TransparentStart", 0.0f);
    _material->SetFloat("_TransparentEnd", 0.0f);
}

// Cuts a window out of the ring, centred on the angle and reaching the half width to each side. It
// fetches the material itself, so it also works before CreateDisk has run. The bounds are not
// wrapped at the full circle, so a small angle can give a negative start.
void Disk::ToggleMeshRendererWithAngle(int angle) {
    if (!_material) {
        Renderer* ring = gameObject().GetComponent<Renderer>();
        _material = ring ? ring->material() : nullptr;
        if (!_material) {
            return;
        }
    }
    _material->SetFloat("_TransparentStart", static_cast<float>(angle - kCutOutHalfWidth));
    _material->SetFloat("_TransparentEnd", static_cast<float>(angle + kCutOutHalfWidth));
}

void Disk::StartNote() {
    // Looks the note up again, so a flight can start even if SetDiskData has not stored one.
    if (!_note) {
        _note = gameObject().GetComponent<Note>();
    }
    if (!_note) {
        Log::Error(fmt::format("Disk {}: '{}' has no Note to fly", index, gameObject().name));
        return;
    }
    _note->BeginFlight();
}

}  // namespace orbitune
