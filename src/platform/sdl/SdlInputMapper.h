#pragma once

#include "platform/Input.h"

#include <glm/vec2.hpp>

#include <SDL_events.h>

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace orbitune {

// Turns SDL's mouse, touch, keyboard and game-controller events into the engine's Input.
//
// The primary pointer is the left mouse button or the first finger down. SDL mirrors
// touches as mouse events and (with SDL_HINT_MOUSE_TOUCH_EVENTS) clicks as touches; the
// mirrored events are skipped, so every press reaches the game exactly once. Presses and
// releases are queued and handed over one per frame, so a click whose press and release
// fall between two frames is still seen as a press on one frame and a release on the
// next. Positions are viewport coordinates (0..1, origin bottom left).
//
// Escape and Android's back key (AC_BACK) are KeyCode::Escape; letters, space, return,
// backspace, tab, shift and the arrows map to their keys. Controllers (SDL's game
// controller interface: any pad with a standard mapping) are merged: a button is held
// while any pad holds it, a stick reads the pad that pushes it furthest, past a small
// dead zone. The wheel and a touch-pad's scroll add up until the next frame.
//
// Every press keeps the moment it happened, so the engine can hand its age to the game:
// on X11 the server's own time of the key or button (the X server keeps the monotonic
// clock in milliseconds), otherwise SDL's time stamp of the event, which is when SDL
// queued it (for an event pushed with its own stamp, that stamp).
class SdlInputMapper {
  public:
    // windowSize: the window's size in the units of mouse events (not drawable pixels).
    void Handle(const SDL_Event& event, glm::ivec2 windowSize);
    // Writes this frame's state into the engine's input, before the frame runs; the ages
    // of the presses are taken against `frameMoment` (seconds on SdlClockSeconds()'s clock).
    void Apply(Input& input, double frameMoment);
    void Apply(Input& input) { Apply(input, ClockSeconds()); }

    static KeyCode KeyFor(SDL_Keycode key);
    // The SDL key that maps to `key` (SDLK_UNKNOWN for None).
    static SDL_Keycode SdlKeyFor(KeyCode key);
    static std::optional<PadButton> PadButtonFor(Uint8 sdlButton);
    static SDL_GameControllerButton SdlPadButtonFor(PadButton button);
    // SDL's performance counter in seconds: the clock event moments are kept on.
    static double ClockSeconds();

    int touchCount() const { return static_cast<int>(_fingers.size()); }

    // A stick pushed less than this (of its full range) reads 0.
    static constexpr float kStickDeadZone = 0.2f;

  private:
    static constexpr int kPadButtons = static_cast<int>(PadButton::Count);
    static constexpr int kPadAxes = static_cast<int>(PadAxis::Count);

    void Press(glm::vec2 position, double at);
    void Release(glm::vec2 position, double at);
    // When the event happened, on ClockSeconds()'s clock.
    double EventMoment(const SDL_Event& event, std::optional<double>& serverAge) const;
    void HandleSystemEvent(const SDL_Event& event);
    void HandlePadButton(const SDL_ControllerButtonEvent& event, double at);
    void HandlePadAxis(const SDL_ControllerAxisEvent& event);
    bool PadHeldAnywhere(PadButton button) const;

    struct Edge {
        bool down;
        glm::vec2 position;
        double at;
    };
    template <class Code>
    struct Change {
        Code code;
        bool down;
        double at;
    };
    struct Pad {
        std::array<bool, kPadButtons> held{};
        std::array<float, kPadAxes> axes{};
    };

    bool _mouseDown = false;
    std::map<SDL_FingerID, glm::vec2> _fingers;
    std::optional<SDL_FingerID> _primaryFinger;
    glm::vec2 _position{0.5f, 0.5f};
    bool _reportedDown = false;
    std::deque<Edge> _edges;
    // Keys pressed since the last frame, and whether each is still held.
    std::vector<Change<KeyCode>> _keyEvents;
    // Keys whose release waits a frame: held before, let go after another key's press
    // between the same two frames (the Alt of a quick Alt+Enter).
    std::vector<KeyCode> _lateReleases;
    std::map<SDL_JoystickID, Pad> _pads;
    std::vector<Change<PadButton>> _padEvents;
    glm::vec2 _scroll{0.0f};
    // The X server's age of the key or button event SDL is about to deliver.
    std::optional<double> _serverKeyAge;
    std::optional<double> _serverButtonAge;
};

}  // namespace orbitune
