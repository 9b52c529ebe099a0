#pragma once

#include "platform/Input.h"

#include <glm/vec2.hpp>

#include <SDL_events.h>

#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace orbitune {

// Turns SDL's mouse, touch and keyboard events into the engine's Input.
//
// The primary pointer is the left mouse button or the first finger down. SDL mirrors
// touches as mouse events and (with SDL_HINT_MOUSE_TOUCH_EVENTS) clicks as touches; the
// mirrored events are skipped, so every press reaches the game exactly once. Presses and
// releases are queued and handed over one per frame, so a click whose press and release
// fall between two frames is still seen as a press on one frame and a release on the
// next. Positions are viewport coordinates (0..1, origin bottom left).
//
// Escape and Android's back key (AC_BACK) are KeyCode::Escape; letters, space, return,
// backspace and the arrows map to their keys.
class SdlInputMapper {
  public:
    // windowSize: the window's size in the units of mouse events (not drawable pixels).
    void Handle(const SDL_Event& event, glm::ivec2 windowSize);
    // Writes this frame's state into the engine's input, before the frame runs.
    void Apply(Input& input);

    static KeyCode KeyFor(SDL_Keycode key);
    // The SDL key that maps to `key` (SDLK_UNKNOWN for None).
    static SDL_Keycode SdlKeyFor(KeyCode key);

    int touchCount() const { return static_cast<int>(_fingers.size()); }

  private:
    void Press(glm::vec2 position);
    void Release(glm::vec2 position);

    struct Edge {
        bool down;
        glm::vec2 position;
    };

    bool _mouseDown = false;
    std::map<SDL_FingerID, glm::vec2> _fingers;
    std::optional<SDL_FingerID> _primaryFinger;
    glm::vec2 _position{0.5f, 0.5f};
    bool _reportedDown = false;
    std::deque<Edge> _edges;
    // Keys pressed since the last frame, and whether each is still held.
    std::vector<std::pair<KeyCode, bool>> _keyEvents;
    // Keys whose release waits a frame: held before, let go after another key's press
    // between the same two frames (the Alt of a quick Alt+Enter).
    std::vector<KeyCode> _lateReleases;
};

}  // namespace orbitune
