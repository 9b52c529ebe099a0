/*
 * Works out how long ago an X11 key or button event happened by comparing the server's millisecond
 * stamp with the steady clock. Other events, stamps too old to be believed, and builds without
 * SDL's X11 driver give nothing.
 */
#include "platform/sdl/X11EventTime.h"

#include <SDL_syswm.h>

#include <chrono>
#include <cstdint>

namespace orbitune {

namespace {

// Older stamps belong to another clock (an X server on another machine).
constexpr double kLongestAge = 10.0;

#if defined(SDL_VIDEO_DRIVER_X11)
// The server counts the monotonic clock in milliseconds, in 32 bits.
std::optional<double> ServerAge(unsigned long serverMilliseconds) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    // Both values are cut to 32 bits before subtracting, so the age stays right across the
    // counter's wrap: now 5 with stamp 4294967290 gives 11 ms.
    const auto age = static_cast<std::uint32_t>(static_cast<std::uint32_t>(now) -
                                                static_cast<std::uint32_t>(serverMilliseconds));
    const double seconds = age / 1000.0;
    // A stamp slightly ahead of now wraps to an age of about 49 days, so it is dropped here too.
    if (seconds > kLongestAge) {
        return std::nullopt;
    }
    return seconds;
}
#endif

}  // namespace

std::optional<X11InputAge> X11EventAge(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const SDL_SysWMmsg* message = event.type == SDL_SYSWMEVENT ? event.syswm.msg : nullptr;
    if (!message || message->subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    const XEvent& x = message->msg.x11.event;
    std::optional<double> age;
    if (x.type == KeyPress || x.type == KeyRelease) {
        if ((age = ServerAge(x.xkey.time))) {
            return X11InputAge{X11InputAge::Kind::Key, *age};
        }
    } else if (x.type == ButtonPress || x.type == ButtonRelease) {
        if ((age = ServerAge(x.xbutton.time))) {
            return X11InputAge{X11InputAge::Kind::Button, *age};
        }
    }
#else
    (void)event;
#endif
    return std::nullopt;
}

}  // namespace orbitune
