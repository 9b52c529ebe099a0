/*
 * Copies one template into a closed ring of child objects, each turned to match its place; 72
 * steps of 5 degrees make 360. Every call adds another full ring.
 */
#include "gameplay/ArcCreator.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Transform.h"

#include <glm/trigonometric.hpp>

#include <cmath>

namespace orbitune {

void ArcCreator::CreateArc() {
    if (!arcTemplate) {
        Log::Error("ArcCreator has no arc template");
        return;
    }
    for (int i = 0; i < ArcCount; ++i) {
        // Arc 18 gets 90 degrees and so lies at about (0, 5, 0).
        float degrees = StepDegrees * static_cast<float>(i);
        float radians = glm::radians(degrees);
        GameObject* arc = gameObject().scene().Instantiate(*arcTemplate, &transform());
        arc->transform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
        arc->transform().SetLocalPosition(
            {Radius * std::cos(radians), Radius * std::sin(radians), 0.0f});
    }
}

}  // namespace orbitune
