#pragma once

#include <SDL_events.h>

namespace orbitune::testing {

// An SDL window-system event carrying an X11 key press whose server time lies `secondsAgo`
// in the past, as SDL hands it over just before its key event. Made apart from the
// engine's headers: X11's define names the engine uses.
SDL_Event X11KeyPressEvent(double secondsAgo);

}  // namespace orbitune::testing
