#pragma once

#include "platform/Component.h"

namespace orbitune {

class GameObject;

// Authoring tool: lays out a ring of 72 arcs, 5 degrees apart, on a circle of radius 5.
class ArcCreator : public Component {
  public:
    static constexpr int ArcCount = 72;
    static constexpr float StepDegrees = 5.0f;
    static constexpr float Radius = 5.0f;

    // Scene-set template of one arc.
    GameObject* arcTemplate = nullptr;

    void CreateArc();
};

}  // namespace orbitune
