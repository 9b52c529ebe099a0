#pragma once

#include "platform/Component.h"
#include "themes/ThemeTargets.h"

#include <cstdint>
#include <vector>

namespace orbitune {

class GameObject;
class Lane;
class Transform;

// The platform: owns the primary lane and the parent of every object that flies in a run,
// and tints the two side pipes. Its set-up advances the colour set and repaints the pipes
// and the ball; the game-flow controller runs it again when it resets a run
// (AtCreation() then SetUp(), or ResetForRun()).
class Plateform : public Component, public SidePipesPaint {
  public:
    static inline Plateform* Instance = nullptr;

    static constexpr float PlatformZ = 1500.0f;

    // Scene-set values, in this order.
    std::vector<GameObject*> templates;
    GameObject* pipe1 = nullptr;
    GameObject* pipe2 = nullptr;
    // Ring of objects placed by Create (its length is scene-set).
    std::vector<GameObject*> go;
    int32_t goindex = 0;
    int32_t count = 1;
    GameObject* parent = nullptr;
    int32_t i = 0;
    Transform* player = nullptr;
    Lane* primaryLane = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // At creation: becomes the instance and moves to z = 1500, keeping x and y.
    void AtCreation();
    // Before the first frame: next colour set, side pipes, counters, the stored skin's colour.
    void SetUp();
    // Both, in order, as a run reset needs them.
    void ResetForRun();

    // Tints the side pipes with the current set's pipe colour when its pipe material is 0.
    void PaintPipes() override;
    // Advances the colour set.
    void CreateNumbers();
    // Starts the primary lane's level preparation.
    void SetPrimaryLaneTimeStamps();
    // Places a copy of templates[index] under `parent`, records it in `go`, returns it
    // (nullptr, logged, for an index outside templates).
    GameObject* Create(int index);
};

}  // namespace orbitune
