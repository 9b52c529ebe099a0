#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbitune {

class GameObject;
class Material;
class Note;
class Renderer;
class Transform;

// One pooled ring that flies down the pipe. It turns a disk record into the ring's
// layout in 5-degree slots: the score area from ring angle 0, one gap, then the
// obstacle areas, each followed by a gap. The ring's one material (the object's
// Renderer) gets the ranges, the current colour set's colours and the ring's turn; the
// disk's Note gets the obstacle ranges it judges. A score area of 360 degrees makes a
// colour changer, which advances the colour set when its record is taken.
//
// Ring shader contract ("Orbitune/Ring"): in the ring's own angle frame it paints
// ["_Angle1Start", "_Angle1End") in "_Color1", ["_Angle2Start", "_Angle2End") in
// "_Color2", ["_Angle4Start", "_Angle4End") in "_Color4", leaves the rest empty, cuts
// out ["_TransparentStart", "_TransparentEnd"), and turns the pattern by "_Rotation"
// degrees so that the ball at z rotation b meets ring angle b - "_Rotation" + 90
// (wrapped once into 0..360), as the hit judgement reads it.
//
// Rebuilt every time it is activated (OnEnable runs CreateDisk); pool disks start
// inactive so that their first build follows a SetDiskData.
class Disk : public Component {
  public:
    ORBITUNE_CLONABLE(Disk)

    static constexpr int kSlotDegrees = 5;
    static constexpr int kFullCircle = 360;
    static constexpr float RotationSpeed = 50.0f;
    static constexpr float kRotationOffset = 40.0f;
    static constexpr float kRotationIndexScale = 0.02f;
    static constexpr int kCutOutHalfWidth = 15;

    // What each 5-degree slot of the ring shows after a build.
    enum class SlotKind { Empty, Score, Obstacle };

    // Fields in declaration order.
    float _rotationIndex = 0.0f;  // record's rotationIndex * 0.02; not read
    int32_t index = 0;            // scene-set disk number; printed in the debug trace
    float speed = 0.0f;           // not read
    Note* _note = nullptr;
    GameObject* debugText = nullptr;  // text-mesh label; not read
    // Scene-set: one entry per 5-degree slot of the ring mesh (72 for a full circle).
    // Only the count is read; entries may be null or all point at the ring's renderer.
    std::vector<Renderer*> meshRenderers;
    std::vector<Transform*> _meshRenderersTransforms;  // not read
    int32_t type = 0;
    int32_t color = 0;
    int32_t supplyNumber = 0;
    int32_t angleArea = 0;
    int32_t supplySpace = 0;
    int32_t angleAreaStart = 0;
    int32_t angleAreaEnd = 0;
    int32_t obstacleAreaStart = 0;
    int32_t obstacleAreaEnd = 0;
    int32_t obstacleAreaTwoStart = 0;
    int32_t obstacleAreaTwoEnd = 0;
    // The ring renderer's own material instance, fetched at every build.
    std::shared_ptr<Material> _material;
    // Slot numbers of each kind, each appended as "," and the number.
    std::string angleColorString;
    std::string obstacleColorString;
    std::string spaceString;
    float _rotationAmount = 0.0f;

    void OnEnable() override;
    void RemapReferences(const CloneMap& map) override;

    void SetDiskData(int newType, int newColor, int newSupplyNumber, int newSupplySpace,
                     int newAreaAngle);
    void SetRotation(float rotationAmount, float rotationIndex);
    void CreateDisk();
    void ToggleMeshRendererWithAngle(int angle);
    void StartNote();

    // Slot layout of the last build (slot i covers 5i .. 5i + 5 degrees).
    const std::vector<SlotKind>& slotKinds() const { return _slotKinds; }
    bool IsColorChanger() const { return angleArea == kFullCircle; }

  private:
    void LayOutSlots();
    void WriteMaterial();
    void ApplyLevelOverrides(int newSupplyNumber, int newSupplySpace);
    void MarkSlot(int slot, SlotKind kind);

    std::vector<SlotKind> _slotKinds;
};

}  // namespace orbitune
