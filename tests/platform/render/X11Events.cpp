#include "X11Events.h"

#include <SDL_syswm.h>

#include <chrono>
#include <cstdint>

namespace orbitune::testing {

SDL_Event X11KeyPressEvent(double secondsAgo) {
    // Lives as SDL's copy in its queue does, until the next event is read.
    static SDL_SysWMmsg message;
    message = {};
    message.subsystem = SDL_SYSWM_X11;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    message.msg.x11.event.type = KeyPress;
    message.msg.x11.event.xkey.time =
        static_cast<std::uint32_t>(now - static_cast<long long>(secondsAgo * 1000.0));
    SDL_Event event{};
    event.type = SDL_SYSWMEVENT;
    event.syswm.msg = &message;
    return event;
}

}  // namespace orbitune::testing
