/*
 * Places the mask at one of four side positions and moves it to the centre a little each frame.
 * SetMaskPosition stores the side and the start point; Update then derives the direction from the
 * stored side, so the two tables must agree. SwitchMask(false) pauses the slide.
 */
#include "gameplay/MaskPositionController.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <optional>

namespace orbitune {
namespace {

using MaskPosition = MaskPositionController::MaskPosition;

std::optional<glm::vec3> StartPoint(MaskPosition position) {
    switch (position) {
        case MaskPosition::Left:
            return glm::vec3(-0.95f, 0.0f, 0.0f);
        case MaskPosition::Right:
            return glm::vec3(0.95f, 0.0f, 0.0f);
        case MaskPosition::Up:
            return glm::vec3(0.0f, 0.9f, 0.0f);
        case MaskPosition::Down:
            return glm::vec3(0.0f, -0.9f, 0.0f);
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return std::nullopt;
}

// Toward the centre from each side.
std::optional<glm::vec3> Direction(MaskPosition position) {
    switch (position) {
        case MaskPosition::Left:
            return glm::vec3(1.0f, 0.0f, 0.0f);
        case MaskPosition::Right:
            return glm::vec3(-1.0f, 0.0f, 0.0f);
        case MaskPosition::Up:
            return glm::vec3(0.0f, -1.0f, 0.0f);
        case MaskPosition::Down:
            return glm::vec3(0.0f, 1.0f, 0.0f);
    }
    return std::nullopt;
}

}  // namespace

// Leaves the position and side alone, so switching back on resumes the slide where it stopped.
void MaskPositionController::SwitchMask(bool status) {
    _maskOn = status;
    if (maskModel) {
        maskModel->gameObject().SetActive(status);
    }
}

void MaskPositionController::SetMaskPosition(MaskPosition maskPosition) {
    SwitchMask(true);
    _maskPosition = maskPosition;
    std::optional<glm::vec3> start = StartPoint(maskPosition);
    // The mask is already shown at this point and stays where it was.
    if (!start) {
        Log::Info("Invalid Expression;");
        return;
    }
    if (maskModel) {
        maskModel->SetLocalPosition(*start);
    }
}

void MaskPositionController::Update() {
    if (!_maskOn || !maskModel) {
        return;
    }
    glm::vec3 position = maskModel->localPosition();
    if (glm::length(position) < StopDistance) {
        return;
    }
    std::optional<glm::vec3> direction = Direction(_maskPosition);
    if (!direction) {
        Log::Info("Invalid Expression.");
        return;
    }
    // A long frame must not carry the mask past the centre (it would never stop).
    float step = MaskMoveSpeed * time().deltaTime();
    // Distance left along the direction: at x = -0.95 moving right it is 0.95, so a step of 1.4 is
    // cut to 0.95 and lands on the centre. Past the centre it is 0.
    float toCentre = std::max(0.0f, -glm::dot(position, *direction));
    maskModel->SetLocalPosition(position + *direction * std::min(step, toCentre));
}

}  // namespace orbitune
