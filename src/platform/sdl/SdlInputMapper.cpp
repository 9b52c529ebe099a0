/*
 * Turns SDL events into the pointer, key, pad and scroll state that the game reads from Input.
 * Handle takes one event at a time and stores what it means: pointer edges, key and pad changes
 * with the moment they happened, stick positions and scroll. Apply then passes the store to Input,
 * giving changes an age measured back from the frame's moment. Those moments are on the clock of
 * ClockSeconds, so frameMoment must be too. A frame's events have to go through Handle before its
 * Apply, which empties the key and pad queues but takes a single pointer edge per call.
 */
#include "platform/sdl/SdlInputMapper.h"

#include "platform/sdl/X11EventTime.h"

#include <SDL_timer.h>
#include <SDL_touch.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace orbitune {

namespace {

// Longest an event may lie in the queue and still keep its own time: older stamps belong
// to another clock (an X server on another machine) or to a stalled game.
constexpr double kLongestAge = 10.0;

// Measures to the pixel's centre and turns y over, since SDL counts it from the top: in a 540 by
// 960 window the pixel (270, 480) gives about (0.501, 0.499). Positions outside the given size are
// clamped to the edge, and a size of zero is taken as 1 to avoid dividing by it.
glm::vec2 MouseToViewport(int x, int y, glm::ivec2 window) {
    const float w = static_cast<float>(std::max(1, window.x));
    const float h = static_cast<float>(std::max(1, window.y));
    return {std::clamp((static_cast<float>(x) + 0.5f) / w, 0.0f, 1.0f),
            std::clamp(1.0f - (static_cast<float>(y) + 0.5f) / h, 0.0f, 1.0f)};
}

// Touch positions already come as fractions from 0 to 1, so no window size is needed, just the
// turned y axis.
glm::vec2 FingerToViewport(float x, float y) {
    return {std::clamp(x, 0.0f, 1.0f), std::clamp(1.0f - y, 0.0f, 1.0f)};
}

float StickValue(Sint16 raw, bool flip) {
    // The raw range is lopsided: -32768 / 32767 falls slightly below -1, hence the lower limit.
    float value = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
    if (flip) {
        value = -value;
    }
    const float magnitude = std::abs(value);
    if (magnitude < SdlInputMapper::kStickDeadZone) {
        return 0.0f;
    }
    // Stretches what is left outside the dead zone back over 0 to 1, so the value grows from 0 at
    // the zone's edge instead of jumping. With a dead zone of 0.2, for example, a magnitude of 0.6
    // would give 0.4 / 0.8 = 0.5.
    const float scaled =
        (magnitude - SdlInputMapper::kStickDeadZone) / (1.0f - SdlInputMapper::kStickDeadZone);
    return std::copysign(std::min(1.0f, scaled), value);
}

}  // namespace

// Counter ticks divided by ticks per second. The zero point is arbitrary, so only differences
// between two readings mean anything.
double SdlInputMapper::ClockSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Relies on SDL's letter keycodes being consecutive. Keys without a counterpart give None, which
// Handle drops.
KeyCode SdlInputMapper::KeyFor(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return KeyForLetter(static_cast<char>('a' + (key - SDLK_a)));
    }
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_F11:
            return KeyCode::F11;
        case SDLK_LALT:
        case SDLK_RALT:
            return KeyCode::Alt;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KeyCode::Shift;
        default:
            return KeyCode::None;
    }
}

// Reverse of KeyFor. Where several SDL keys share one KeyCode a single one is chosen, such as the
// left Alt and left Shift, and KeyFor maps it back to the same code. The letter shortcut needs
// KeyCode::A and the 25 codes after it to be the letters in order.
SDL_Keycode SdlInputMapper::SdlKeyFor(KeyCode key) {
    const int letter = static_cast<int>(key) - static_cast<int>(KeyCode::A);
    if (letter >= 0 && letter < 26) {
        return SDLK_a + letter;
    }
    switch (key) {
        case KeyCode::Escape:
            return SDLK_ESCAPE;
        case KeyCode::Space:
            return SDLK_SPACE;
        case KeyCode::Return:
            return SDLK_RETURN;
        case KeyCode::Backspace:
            return SDLK_BACKSPACE;
        case KeyCode::LeftArrow:
            return SDLK_LEFT;
        case KeyCode::RightArrow:
            return SDLK_RIGHT;
        case KeyCode::UpArrow:
            return SDLK_UP;
        case KeyCode::DownArrow:
            return SDLK_DOWN;
        case KeyCode::F11:
            return SDLK_F11;
        case KeyCode::Alt:
            return SDLK_LALT;
        case KeyCode::Tab:
            return SDLK_TAB;
        case KeyCode::Shift:
            return SDLK_LSHIFT;
        default:
            return SDLK_UNKNOWN;
    }
}

// Buttons outside this table, such as the guide button and the stick clicks, give nullopt and are
// ignored by HandlePadButton.
std::optional<PadButton> SdlInputMapper::PadButtonFor(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

// Searches PadButtonFor instead of keeping a second table, so the two directions cannot drift
// apart.
SDL_GameControllerButton SdlInputMapper::SdlPadButtonFor(PadButton button) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        if (PadButtonFor(static_cast<Uint8>(b)) == button) {
            return static_cast<SDL_GameControllerButton>(b);
        }
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
}

// Works out when an event happened as now minus its age. An age from the X server is preferred;
// otherwise it is the time since SDL stamped the event. A stamp of 5000 ms read at tick 5012 gives
// an age of 0.012 s.
double SdlInputMapper::EventMoment(const SDL_Event& event, std::optional<double>& serverAge) const {
    const double now = ClockSeconds();
    std::optional<double> age;
    // Taking the age also empties the caller's slot, so it serves one event and cannot be applied
    // to a later one.
    std::swap(age, serverAge);
    if (!age) {
        const Uint32 stamp = event.common.timestamp;
        const Uint32 ticks = SDL_GetTicks();
        // SDL's ticks and ClockSeconds have different zero points, so the stamp is used only as a
        // difference. A stamp ahead of the tick count reads as age 0, and a stamp of 0 or a too
        // old one ends up as now.
        const double queued = stamp <= ticks ? (ticks - stamp) / 1000.0 : 0.0;
        if (stamp != 0 && queued <= kLongestAge) {
            age = queued;
        }
    }
    return now - age.value_or(0.0);
}

// Keys and buttons have separate slots, so an age waiting for a key event is not used up by a
// mouse event. It stays there until EventMoment takes it.
void SdlInputMapper::HandleSystemEvent(const SDL_Event& event) {
    // SDL hands the X event over just before the event it makes of it.
    if (const std::optional<X11InputAge> age = X11EventAge(event)) {
        (age->kind == X11InputAge::Kind::Key ? _serverKeyAge : _serverButtonAge) = age->seconds;
    }
}

// Edges are queued rather than written to one flag, so a press and release arriving between two
// frames both reach the game.
void SdlInputMapper::Press(glm::vec2 position, double at) {
    _position = position;
    _edges.push_back({true, position, at});
}

void SdlInputMapper::Release(glm::vec2 position, double at) {
    _position = position;
    _edges.push_back({false, position, at});
}

bool SdlInputMapper::PadHeldAnywhere(PadButton button) const {
    return std::any_of(_pads.begin(), _pads.end(), [button](const auto& pad) {
        return pad.second.held[static_cast<size_t>(button)];
    });
}

// All pads act as one: a change is queued only when the combined state changes. If two pads hold
// A, neither the second press nor the first release is reported, only the first press and the last
// release.
void SdlInputMapper::HandlePadButton(const SDL_ControllerButtonEvent& event, double at) {
    const std::optional<PadButton> button = PadButtonFor(event.button);
    if (!button) {
        return;
    }
    const bool down = event.state == SDL_PRESSED;
    // Must be read before this pad's own state is updated, or no change would ever show.
    const bool before = PadHeldAnywhere(*button);
    _pads[event.which].held[static_cast<size_t>(*button)] = down;
    if (PadHeldAnywhere(*button) != before) {
        _padEvents.push_back({*button, !before, at});
    }
}

void SdlInputMapper::HandlePadAxis(const SDL_ControllerAxisEvent& event) {
    Pad& pad = _pads[event.which];
    const auto set = [&pad](PadAxis axis, float value) {
        pad.axes[static_cast<size_t>(axis)] = value;
    };
    switch (event.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            set(PadAxis::LeftX, StickValue(event.value, false));
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            set(PadAxis::LeftY, StickValue(event.value, true));  // SDL's y grows downward
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            set(PadAxis::RightX, StickValue(event.value, false));
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            set(PadAxis::RightY, StickValue(event.value, true));
            break;
        // Triggers rest at 0 and have no dead zone here; a raw 16384 gives about 0.5.
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            set(PadAxis::LeftTrigger, std::max(0.0f, event.value / 32767.0f));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            set(PadAxis::RightTrigger, std::max(0.0f, event.value / 32767.0f));
            break;
        default:
            break;
    }
}

// Mouse and touch share one pointer: whichever goes down first owns it until its release, and
// presses of the other are ignored meanwhile. windowSize must be in the units of the mouse
// coordinates.
void SdlInputMapper::Handle(const SDL_Event& event, glm::ivec2 windowSize) {
    switch (event.type) {
        case SDL_SYSWMEVENT:
            HandleSystemEvent(event);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // Taken before the checks, so a press that is then ignored, such as a right click,
            // still uses up its server age.
            const double at = EventMoment(event, _serverButtonAge);
            // SDL can make mouse events out of touches; these are skipped because the finger
            // events already report the same contact.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                !_mouseDown && !_primaryFinger) {
                _mouseDown = true;
                Press(MouseToViewport(event.button.x, event.button.y, windowSize), at);
            }
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const double at = EventMoment(event, _serverButtonAge);
            // Without a press that was accepted there is nothing to release.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                _mouseDown) {
                _mouseDown = false;
                Release(MouseToViewport(event.button.x, event.button.y, windowSize), at);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && !_primaryFinger) {
                _position = MouseToViewport(event.motion.x, event.motion.y, windowSize);
            }
            break;
        case SDL_MOUSEWHEEL:
            // X11 delivers the wheel as presses of buttons 4 to 7: that time is not a tap's.
            _serverButtonAge.reset();
            if (event.wheel.which != SDL_TOUCH_MOUSEID) {
                const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                // The precise amount is used when there is one, and the whole steps when it is 0.
                const float x = event.wheel.preciseX != 0.0f ? event.wheel.preciseX
                                                             : static_cast<float>(event.wheel.x);
                const float y = event.wheel.preciseY != 0.0f ? event.wheel.preciseY
                                                             : static_cast<float>(event.wheel.y);
                _scroll += glm::vec2(x, y) * flip;
            }
            break;
        case SDL_FINGERDOWN:
            // The counterpart of the mouse check: touches SDL makes from the mouse are skipped.
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                const glm::vec2 at = FingerToViewport(event.tfinger.x, event.tfinger.y);
                _fingers[event.tfinger.fingerId] = at;
                if (!_primaryFinger && !_mouseDown) {
                    _primaryFinger = event.tfinger.fingerId;
                    // Touches have no server age, so an empty one makes EventMoment use SDL's
                    // stamp.
                    std::optional<double> none;
                    Press(at, EventMoment(event, none));
                }
            }
            break;
        case SDL_FINGERMOTION:
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                const glm::vec2 at = FingerToViewport(event.tfinger.x, event.tfinger.y);
                _fingers[event.tfinger.fingerId] = at;
                if (_primaryFinger == event.tfinger.fingerId) {
                    _position = at;
                }
            }
            break;
        case SDL_FINGERUP:
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                const glm::vec2 at = FingerToViewport(event.tfinger.x, event.tfinger.y);
                _fingers.erase(event.tfinger.fingerId);
                // The pointer follows its first finger only; it comes back with the next
                // finger that goes down.
                if (_primaryFinger == event.tfinger.fingerId) {
                    _primaryFinger.reset();
                    std::optional<double> none;
                    Release(at, EventMoment(event, none));
                }
            }
            break;
        case SDL_KEYDOWN: {
            // Read even for repeats, so that their server age does not linger until another key.
            const double at = EventMoment(event, _serverKeyAge);
            if (!event.key.repeat) {
                if (KeyCode key = KeyFor(event.key.keysym.sym); key != KeyCode::None) {
                    _keyEvents.push_back({key, true, at});
                }
            }
            break;
        }
        case SDL_KEYUP: {
            const double at = EventMoment(event, _serverKeyAge);
            if (KeyCode key = KeyFor(event.key.keysym.sym); key != KeyCode::None) {
                _keyEvents.push_back({key, false, at});
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            std::optional<double> none;
            HandlePadButton(event.cbutton, EventMoment(event, none));
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            HandlePadAxis(event.caxis);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // What the pad held is let go.
            auto pad = _pads.find(event.cdevice.which);
            if (pad == _pads.end()) {
                break;
            }
            // The removal itself is when the buttons are let go, so the current time is used.
            const double at = ClockSeconds();
            for (int b = 0; b < kPadButtons; ++b) {
                const auto button = static_cast<PadButton>(b);
                const bool before = PadHeldAnywhere(button);
                // Cleared while the pad is still in _pads, because PadHeldAnywhere compares before
                // and after. A button another pad still holds gets no release.
                pad->second.held[static_cast<size_t>(b)] = false;
                if (before && !PadHeldAnywhere(button)) {
                    _padEvents.push_back({button, false, at});
                }
            }
            _pads.erase(pad);
            break;
        }
        default:
            break;
    }
}

void SdlInputMapper::Apply(Input& input, double frameMoment) {
    // An event at 12.492 in a frame at 12.500 has an age of 0.008 s; one newer than the frame's
    // moment counts as 0.
    const auto ageOf = [frameMoment](double at) { return std::max(0.0, frameMoment - at); };
    if (!_edges.empty()) {
        // One edge per frame: a quick tap is down in this frame and up in the next. Edges left
        // waiting keep their own moment, so their age grows accordingly.
        const Edge edge = _edges.front();
        _edges.pop_front();
        _reportedDown = edge.down;
        // While more edges wait, report where this one happened.
        const glm::vec2 at = _edges.empty() ? _position : edge.position;
        // A mouse press has no finger, and a quick finger may already be gone, yet a pointer that
        // is down counts as at least one touch.
        const int touches = std::max(touchCount(), edge.down ? 1 : 0);
        input.SetPointer(edge.down, at, touches, ageOf(edge.at));
    } else {
        input.SetPointer(_reportedDown, _position, std::max(touchCount(), _reportedDown ? 1 : 0));
    }

    // Releases held back by the previous call go in before this frame's events, so a new press of
    // the same key is not undone.
    for (KeyCode key : _lateReleases) {
        input.SetKey(key, false);
    }
    _lateReleases.clear();
    // A key pressed and released between two frames is still pressed for one frame. A key
    // held from before and let go after another key went down is still held in this frame,
    // so the two read as a chord however the frame boundary fell between the events.
    for (size_t i = 0; i < _keyEvents.size(); ++i) {
        const KeyCode key = _keyEvents[i].code;
        const auto before = _keyEvents.begin() + static_cast<std::ptrdiff_t>(i);
        if (!_keyEvents[i].down) {
            const bool pressedHere = std::any_of(_keyEvents.begin(), before, [key](const auto& e) {
                return e.code == key && e.down;
            });
            const bool otherPressedFirst =
                std::any_of(_keyEvents.begin(), before,
                            [key](const auto& e) { return e.code != key && e.down; });
            // With Alt held from before, Return down followed by Alt up keeps Alt held for this
            // frame, and the next call releases it.
            if (!pressedHere && otherPressedFirst) {
                _lateReleases.push_back(key);
            } else {
                input.SetKey(key, false);
            }
            continue;
        }
        const bool releasedLater = std::any_of(before + 1, _keyEvents.end(), [key](const auto& e) {
            return e.code == key && !e.down;
        });
        if (releasedLater) {
            input.TapKey(key, ageOf(_keyEvents[i].at));
        } else {
            input.SetKey(key, true, ageOf(_keyEvents[i].at));
        }
    }
    _keyEvents.clear();

    for (size_t i = 0; i < _padEvents.size(); ++i) {
        const auto& change = _padEvents[i];
        // Same tap rule as for keys, but releases are never held back.
        const bool releasedLater =
            change.down &&
            std::any_of(_padEvents.begin() + static_cast<std::ptrdiff_t>(i) + 1, _padEvents.end(),
                        [&change](const auto& e) { return e.code == change.code && !e.down; });
        if (releasedLater) {
            input.TapPadButton(change.code, ageOf(change.at));
        } else {
            input.SetPadButton(change.code, change.down, ageOf(change.at));
        }
    }
    _padEvents.clear();
    for (int a = 0; a < kPadAxes; ++a) {
        // The pad pushed furthest from the centre wins: -0.8 beats 0.5. With no pads left the axis
        // goes back to 0.
        float furthest = 0.0f;
        for (const auto& [id, pad] : _pads) {
            const float value = pad.axes[static_cast<size_t>(a)];
            if (std::abs(value) > std::abs(furthest)) {
                furthest = value;
            }
        }
        input.SetPadAxis(static_cast<PadAxis>(a), furthest);
    }
    input.AddScroll(_scroll);
    // Cleared once handed over, or the same scroll would be added again next frame.
    _scroll = glm::vec2(0.0f);
}

}  // namespace orbitune
