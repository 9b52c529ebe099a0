#pragma once

#include <SDL_events.h>

#include <optional>

namespace orbitune {

// The X server's own time of the input it reports through SDL's window-system events:
// SDL delivers each key and button of X11 with the moment SDL read it, the server says
// when it happened. Kept apart from the game's input types: X11's headers define names
// (None, KeyCode) the engine uses.
struct X11InputAge {
    enum class Kind { Key, Button };
    Kind kind;
    // Seconds between the press and now.
    double seconds;
};

// For an SDL_SYSWMEVENT carrying an X key or button press or release whose server time is
// on this machine's monotonic clock; nothing otherwise.
std::optional<X11InputAge> X11EventAge(const SDL_Event& event);

}  // namespace orbitune
