/*
 * Eases an element toward its destination in a coroutine, one step per frame, with _moving
 * reporting whether a slide is under way.
 */
#include "ui/MovementAnimation.h"

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/ui/RectTransform.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace orbitune {

void MovementAnimation::OnEnable() {
    if (showAnimationOnEnable) {
        ShowAnimation();
    }
}

void MovementAnimation::OnDisable() {
    // Slide clears the flag only on arrival, so hiding the element midway has to clear it here.
    _moving = false;
}

void MovementAnimation::ShowAnimation() {
    StartCoroutine(Slide());
}

Routine MovementAnimation::Slide() {
    RectTransform* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) {
        co_return;
    }
    _moving = true;
    rect->anchoredPosition = {startingPosition.x, startingPosition.y};
    auto distance = [&] {
        return glm::distance(glm::vec3(rect->anchoredPosition, 0.0f), destinationPosition);
    };
    const glm::vec2 destination{destinationPosition.x, destinationPosition.y};
    while (distance() > ArrivalDistance) {
        // With duration 5 and a frame of 0.02 s, f is 0.1, a tenth of the way left. A 0.5 s frame
        // would give 2.5, and the clamp to 1 lands on the destination instead of overshooting.
        const float f = std::clamp(duration * time().deltaTime(), 0.0f, 1.0f);
        rect->anchoredPosition += (destination - rect->anchoredPosition) * f;
        co_await EndOfFrame{};
    }
    _moving = false;
}

}  // namespace orbitune
