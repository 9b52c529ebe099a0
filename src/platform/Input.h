#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <vector>

namespace orbitune {

enum class KeyCode : int {
    None = 0,
    Escape,
    Space,
    Return,
    Backspace,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F11,
    Alt,  // either Alt key
    Tab,
    Shift,  // either Shift key
    Count
};

// The buttons of a game controller, by their place on a standard pad (A is the bottom
// face button, B the right one).
enum class PadButton : int {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

// A controller's sticks (-1 to 1; x to the right, y up) and triggers (0 to 1).
enum class PadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// KeyCode of a letter 'a'..'z' (either case); None otherwise.
KeyCode KeyForLetter(char letter);

// Per-frame input as the game sees it. A backend writes the raw state before a frame;
// the frame loop turns it into "down this frame" and "up this frame" edges.
//
// A press may carry how long before the frame it happened (its age, in seconds of the
// backend's clock): the frame is seen at one moment, a press between two frames at its
// own. A timed tap subtracts the age from a clock read in the frame (the song clock is
// latched at the frame's moment) to get the clock at the press itself, whatever the frame
// rate. Presses without a time of their own have age 0.
class Input {
  public:
    // --- the game's view ---
    int touchCount() const { return _touchCount; }
    // Primary pointer (mouse button 0 or the first touch).
    bool GetMouseButtonDown(int button) const { return button == 0 && _down && !_wasDown; }
    bool GetMouseButton(int button) const { return button == 0 && _down; }
    bool GetMouseButtonUp(int button) const { return button == 0 && !_down && _wasDown; }
    // Pointer position in viewport coordinates: (0,0) bottom left, (1,1) top right.
    glm::vec2 mousePositionViewport() const { return _position; }
    bool GetKeyDown(KeyCode key) const { return Now(key) && !Before(key); }
    bool GetKey(KeyCode key) const { return Now(key); }
    bool GetKeyUp(KeyCode key) const { return !Now(key) && Before(key); }

    // Game controllers, all attached ones together: a button is held while any holds it,
    // an axis reads the controller that pushes it furthest.
    bool GetPadButtonDown(PadButton b) const { return PadNow(b) && !PadBefore(b); }
    bool GetPadButton(PadButton b) const { return PadNow(b); }
    bool GetPadButtonUp(PadButton b) const { return !PadNow(b) && PadBefore(b); }
    float padAxis(PadAxis axis) const { return _axes[static_cast<int>(axis)]; }
    int padCount() const { return _padCount; }

    // The wheel (or a touch-pad's scroll) this frame, in notches: y > 0 away from the
    // player (the content should move down), x > 0 to the right.
    glm::vec2 scrollDelta() const { return _scroll; }

    // Seconds before this frame at which the press seen this frame happened (0 when it
    // carried no time, or when there was none).
    double PointerDownAge() const { return GetMouseButtonDown(0) ? _pointerAge : 0.0; }
    double KeyDownAge(KeyCode key) const { return GetKeyDown(key) ? KeyAge(key) : 0.0; }
    double PadButtonDownAge(PadButton b) const { return GetPadButtonDown(b) ? PadAge(b) : 0.0; }

    // Every press since the last frame, in order, with its age: on a slow frame a key may
    // have been pressed twice (a timed tap counts each).
    template <class Code>
    struct Press {
        Code code;
        double age;
    };
    const std::vector<Press<KeyCode>>& keyPresses() const { return _keyPresses; }
    const std::vector<Press<PadButton>>& padPresses() const { return _padPresses; }

    // --- the backend's side ---
    void SetPointer(bool down, glm::vec2 viewportPosition, int touchCount = -1, double age = 0.0);
    void SetPointerPosition(glm::vec2 viewportPosition) { _pendingPosition = viewportPosition; }
    void SetKey(KeyCode key, bool down, double age = 0.0);
    // Pressed for exactly one frame (released by the frame after).
    void TapKey(KeyCode key, double age = 0.0);
    void SetPadButton(PadButton button, bool down, double age = 0.0);
    void TapPadButton(PadButton button, double age = 0.0);
    void SetPadAxis(PadAxis axis, float value);
    void SetPadCount(int count) { _padCount = count; }
    // Adds to the next frame's scroll.
    void AddScroll(glm::vec2 notches) { _pendingScroll += notches; }

    // Frame loop only: latches the raw state for this frame.
    void BeginFrame();

  private:
    static constexpr int KeyCount = static_cast<int>(KeyCode::Count);
    static constexpr int PadButtonCount = static_cast<int>(PadButton::Count);
    static constexpr int PadAxisCount = static_cast<int>(PadAxis::Count);

    bool Now(KeyCode k) const { return _keys[static_cast<int>(k)]; }
    bool Before(KeyCode k) const { return _previousKeys[static_cast<int>(k)]; }
    double KeyAge(KeyCode k) const { return _keyAges[static_cast<int>(k)]; }
    bool PadNow(PadButton b) const { return _pad[static_cast<int>(b)]; }
    bool PadBefore(PadButton b) const { return _previousPad[static_cast<int>(b)]; }
    double PadAge(PadButton b) const { return _padAges[static_cast<int>(b)]; }

    bool _pendingDown = false;
    int _pendingTouchCount = 0;
    glm::vec2 _pendingPosition{0.5f, 0.5f};
    double _pendingPointerAge = 0.0;
    std::array<bool, KeyCount> _pendingKeys{};
    std::array<bool, KeyCount> _tapKeys{};
    std::array<double, KeyCount> _pendingKeyAges{};
    std::array<bool, PadButtonCount> _pendingPad{};
    std::array<bool, PadButtonCount> _tapPad{};
    std::array<double, PadButtonCount> _pendingPadAges{};
    std::array<float, PadAxisCount> _pendingAxes{};
    glm::vec2 _pendingScroll{0.0f};
    std::vector<Press<KeyCode>> _pendingKeyPresses;
    std::vector<Press<PadButton>> _pendingPadPresses;

    bool _down = false;
    bool _wasDown = false;
    int _touchCount = 0;
    glm::vec2 _position{0.5f, 0.5f};
    double _pointerAge = 0.0;
    std::array<bool, KeyCount> _keys{};
    std::array<bool, KeyCount> _previousKeys{};
    std::array<double, KeyCount> _keyAges{};
    std::array<bool, PadButtonCount> _pad{};
    std::array<bool, PadButtonCount> _previousPad{};
    std::array<double, PadButtonCount> _padAges{};
    std::array<float, PadAxisCount> _axes{};
    int _padCount = 0;
    glm::vec2 _scroll{0.0f};
    std::vector<Press<KeyCode>> _keyPresses;
    std::vector<Press<PadButton>> _padPresses;
};

}  // namespace orbitune
