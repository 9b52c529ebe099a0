#pragma once

#include <glm/vec2.hpp>

#include <array>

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
    Count
};

// KeyCode of a letter 'a'..'z' (either case); None otherwise.
KeyCode KeyForLetter(char letter);

// Per-frame input as the game sees it. A backend writes the raw state before a frame;
// the frame loop turns it into "down this frame" and "up this frame" edges.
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

    // --- the backend's side ---
    void SetPointer(bool down, glm::vec2 viewportPosition, int touchCount = -1);
    void SetPointerPosition(glm::vec2 viewportPosition) { _pendingPosition = viewportPosition; }
    void SetKey(KeyCode key, bool down);
    // Pressed for exactly one frame (released by the frame after).
    void TapKey(KeyCode key);

    // Frame loop only: latches the raw state for this frame.
    void BeginFrame();

  private:
    bool Now(KeyCode k) const { return _keys[static_cast<int>(k)]; }
    bool Before(KeyCode k) const { return _previousKeys[static_cast<int>(k)]; }

    static constexpr int KeyCount = static_cast<int>(KeyCode::Count);
    bool _pendingDown = false;
    int _pendingTouchCount = 0;
    glm::vec2 _pendingPosition{0.5f, 0.5f};
    std::array<bool, KeyCount> _pendingKeys{};
    std::array<bool, KeyCount> _tapKeys{};

    bool _down = false;
    bool _wasDown = false;
    int _touchCount = 0;
    glm::vec2 _position{0.5f, 0.5f};
    std::array<bool, KeyCount> _keys{};
    std::array<bool, KeyCount> _previousKeys{};
};

}  // namespace orbitune
