/*
 * Buffers raw pointer and key state until BeginFrame copies it into the state the game reads, so a
 * change shows up as an edge between two frames.
 */
#include "platform/Input.h"

namespace orbitune {

KeyCode KeyForLetter(char letter) {
    if (letter >= 'a' && letter <= 'z') {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (letter - 'a'));
    }
    if (letter >= 'A' && letter <= 'Z') {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (letter - 'A'));
    }
    return KeyCode::None;
}

void Input::SetPointer(bool down, glm::vec2 viewportPosition, int touchCount) {
    _pendingDown = down;
    _pendingPosition = viewportPosition;
    // A negative count is derived from the button: 1 while down, otherwise 0.
    _pendingTouchCount = touchCount >= 0 ? touchCount : (down ? 1 : 0);
}

void Input::SetKey(KeyCode key, bool down) {
    _pendingKeys[static_cast<int>(key)] = down;
}

void Input::TapKey(KeyCode key) {
    _tapKeys[static_cast<int>(key)] = true;
}

void Input::BeginFrame() {
    // Saved before _down is overwritten, since edges need last frame's value.
    _wasDown = _down;
    _down = _pendingDown;
    _touchCount = _pendingTouchCount;
    _position = _pendingPosition;
    _previousKeys = _keys;
    for (int i = 0; i < KeyCount; ++i) {
        _keys[i] = _pendingKeys[i] || _tapKeys[i];
        // Cleared once latched, so a tap does not carry into the next frame.
        _tapKeys[i] = false;
    }
}

}  // namespace orbitune
