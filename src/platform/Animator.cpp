#include "platform/Animator.h"

#include <algorithm>

namespace orbitune {

void Animator::SetTrigger(int32_t id) {
    _history.push_back(id);
    if (!IsTriggerSet(id)) {
        _set.push_back(id);
    }
}

void Animator::ResetTrigger(int32_t id) {
    std::erase(_set, id);
}

bool Animator::IsTriggerSet(int32_t id) const {
    return std::find(_set.begin(), _set.end(), id) != _set.end();
}

bool Animator::ConsumeTrigger(int32_t id) {
    return std::erase(_set, id) > 0;
}

}  // namespace orbitune
