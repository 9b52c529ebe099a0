#include "ui/ScaleUpAnimation.h"

#include "platform/Engine.h"
#include "platform/Transform.h"

namespace orbitune {

// A delayed call rather than a routine: deactivation does not stop it.
void ScaleUpAnimation::OnEnable() {
    const glm::vec3 target = transform().localScale();
    transform().SetLocalScale(glm::vec3(0.0f));
    const float seconds = static_cast<float>(delay) / 1000.0f;
    Invoke("ScaleUp", seconds, [this, target] {
        engine().tweens().ScaleTo(*this, transform(), target, duration, animationType);
    });
}

}  // namespace orbitune
