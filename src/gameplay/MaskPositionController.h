#pragma once

#include "platform/Component.h"

#include <glm/vec3.hpp>

namespace orbitune {

class Transform;

// Slides the mask in from one side of the pipe toward the centre, where it stops.
class MaskPositionController : public Component {
  public:
    enum class MaskPosition { Left = 0, Right = 1, Up = 2, Down = 3 };

    // Units per second.
    static constexpr float MaskMoveSpeed = 0.35f;
    // The mask stops once it is this close to the centre.
    static constexpr float StopDistance = 0.01f;

    // Scene-set: the mask object.
    Transform* maskModel = nullptr;

    void Update() override;

    // Shows the mask at the start point of `maskPosition`.
    void SetMaskPosition(MaskPosition maskPosition);
    // Shows or hides the mask.
    void SwitchMask(bool status);

    bool maskOn() const { return _maskOn; }
    MaskPosition maskPosition() const { return _maskPosition; }

  private:
    bool _maskOn = false;
    MaskPosition _maskPosition = MaskPosition::Left;
};

}  // namespace orbitune
