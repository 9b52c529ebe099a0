/*
 * Writes currentIndex into the Text of its own game object on every update; an instance that fails
 * to claim Instance keeps no label and shows nothing.
 */
#include "data/DebugText.h"

#include "platform/GameObject.h"
#include "platform/SingleInstance.h"
#include "platform/Text.h"

#include <string>

namespace orbitune {

void DebugText::Awake() {
    if (!ClaimSingleInstance(Instance, this)) {
        return;
    }
    _debugText = gameObject().GetComponent<Text>();
}

void DebugText::Update() {
    if (_debugText) {
        _debugText->text = std::to_string(currentIndex);
    }
}

void DebugText::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

}  // namespace orbitune
