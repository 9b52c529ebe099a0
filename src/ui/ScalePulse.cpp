/*
 * Chains two scale tweens, the second started by the first one's end callback.
 */
#include "ui/ScalePulse.h"

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Transform.h"

namespace orbitune {

void ScalePulse::Start(Component& owner) const {
    Tweens& tweens = owner.engine().tweens();
    Transform& target = owner.transform();
    // Copied because the callback runs after upSeconds, when a temporary ScalePulse is already
    // gone.
    const float back = downSeconds;
    const Ease curve = ease;
    tweens.ScaleTo(owner, target, glm::vec3(peak), upSeconds, ease, [&owner, &target, back, curve] {
        owner.engine().tweens().ScaleTo(owner, target, glm::vec3(1.0f), back, curve);
    });
}

}  // namespace orbitune
