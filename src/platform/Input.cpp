/*
 * Gathers raw pointer, key and controller input between frames and turns it into a steady
 * per-frame picture. The setters write pending fields, and BeginFrame copies those into the fields
 * the getters read while keeping the previous frame's state, so a down or up edge is the
 * difference between the two. Held state stays pending until a setter changes it, whereas taps,
 * scroll and press lists are used up by one BeginFrame.
 */
#include "platform/Input.h"

#include <algorithm>

namespace orbitune {

// Relies on A to Z being consecutive in KeyCode: 'c' gives A + 2, which is C.
KeyCode KeyForLetter(char letter) {
    if (letter >= 'a' && letter <= 'z') {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (letter - 'a'));
    }
    if (letter >= 'A' && letter <= 'Z') {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (letter - 'A'));
    }
    return KeyCode::None;
}

void Input::SetPointer(bool down, glm::vec2 viewportPosition, int touchCount, double age) {
    // Only the change from up to down takes the age, so repeated calls during a drag keep the time
    // of the press.
    if (down && !_pendingDown) {
        _pendingPointerAge = std::max(0.0, age);
    }
    _pendingDown = down;
    _pendingPosition = viewportPosition;
    // A negative count means the backend has none, so it follows from the button: 1 while down,
    // else 0.
    _pendingTouchCount = touchCount >= 0 ? touchCount : (down ? 1 : 0);
}

void Input::SetKey(KeyCode key, bool down, double age) {
    const int k = static_cast<int>(key);
    if (down && !_pendingKeys[k]) {
        _pendingKeyAges[k] = std::max(0.0, age);
        _pendingKeyPresses.push_back({key, std::max(0.0, age)});
    }
    _pendingKeys[k] = down;
}

void Input::TapKey(KeyCode key, double age) {
    const int k = static_cast<int>(key);
    // Of several taps between two frames, the key's age is the first one's.
    if (!_tapKeys[k]) {
        _pendingKeyAges[k] = std::max(0.0, age);
    }
    _tapKeys[k] = true;
    _pendingKeyPresses.push_back({key, std::max(0.0, age)});
}

void Input::SetPadButton(PadButton button, bool down, double age) {
    const int b = static_cast<int>(button);
    if (down && !_pendingPad[b]) {
        _pendingPadAges[b] = std::max(0.0, age);
        _pendingPadPresses.push_back({button, std::max(0.0, age)});
    }
    _pendingPad[b] = down;
}

void Input::TapPadButton(PadButton button, double age) {
    const int b = static_cast<int>(button);
    if (!_tapPad[b]) {
        _pendingPadAges[b] = std::max(0.0, age);
    }
    _tapPad[b] = true;
    _pendingPadPresses.push_back({button, std::max(0.0, age)});
}

void Input::SetPadAxis(PadAxis axis, float value) {
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    _pendingAxes[static_cast<int>(axis)] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

void Input::BeginFrame() {
    // Must run before _down is overwritten, or no edge would ever show.
    _wasDown = _down;
    _down = _pendingDown;
    _touchCount = _pendingTouchCount;
    _position = _pendingPosition;
    _pointerAge = _pendingPointerAge;
    _previousKeys = _keys;
    for (int i = 0; i < KeyCount; ++i) {
        _keys[i] = _pendingKeys[i] || _tapKeys[i];
        // Clearing the tap makes the next frame see the key up, unless it is also held.
        _tapKeys[i] = false;
    }
    _keyAges = _pendingKeyAges;
    _previousPad = _pad;
    for (int i = 0; i < PadButtonCount; ++i) {
        _pad[i] = _pendingPad[i] || _tapPad[i];
        _tapPad[i] = false;
    }
    _padAges = _pendingPadAges;
    _axes = _pendingAxes;
    _scroll = _pendingScroll;
    _pendingScroll = glm::vec2(0.0f);
    _keyPresses = std::move(_pendingKeyPresses);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    _pendingKeyPresses.clear();
    _padPresses = std::move(_pendingPadPresses);
    _pendingPadPresses.clear();
}

}  // namespace orbitune
