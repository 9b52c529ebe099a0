#include "platform/sdl/SdlInputMapper.h"

#include <SDL_touch.h>

#include <algorithm>

namespace orbitune {

namespace {

glm::vec2 MouseToViewport(int x, int y, glm::ivec2 window) {
    const float w = static_cast<float>(std::max(1, window.x));
    const float h = static_cast<float>(std::max(1, window.y));
    return {std::clamp((static_cast<float>(x) + 0.5f) / w, 0.0f, 1.0f),
            std::clamp(1.0f - (static_cast<float>(y) + 0.5f) / h, 0.0f, 1.0f)};
}

glm::vec2 FingerToViewport(float x, float y) {
    return {std::clamp(x, 0.0f, 1.0f), std::clamp(1.0f - y, 0.0f, 1.0f)};
}

}  // namespace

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
        default:
            return KeyCode::None;
    }
}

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
        default:
            return SDLK_UNKNOWN;
    }
}

void SdlInputMapper::Press(glm::vec2 position) {
    _position = position;
    _edges.push_back({true, position});
}

void SdlInputMapper::Release(glm::vec2 position) {
    _position = position;
    _edges.push_back({false, position});
}

void SdlInputMapper::Handle(const SDL_Event& event, glm::ivec2 windowSize) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                !_mouseDown && !_primaryFinger) {
                _mouseDown = true;
                Press(MouseToViewport(event.button.x, event.button.y, windowSize));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                _mouseDown) {
                _mouseDown = false;
                Release(MouseToViewport(event.button.x, event.button.y, windowSize));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && !_primaryFinger) {
                _position = MouseToViewport(event.motion.x, event.motion.y, windowSize);
            }
            break;
        case SDL_FINGERDOWN:
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                const glm::vec2 at = FingerToViewport(event.tfinger.x, event.tfinger.y);
                _fingers[event.tfinger.fingerId] = at;
                if (!_primaryFinger && !_mouseDown) {
                    _primaryFinger = event.tfinger.fingerId;
                    Press(at);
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
                    Release(at);
                }
            }
            break;
        case SDL_KEYDOWN:
            if (!event.key.repeat) {
                if (KeyCode key = KeyFor(event.key.keysym.sym); key != KeyCode::None) {
                    _keyEvents.emplace_back(key, true);
                }
            }
            break;
        case SDL_KEYUP:
            if (KeyCode key = KeyFor(event.key.keysym.sym); key != KeyCode::None) {
                _keyEvents.emplace_back(key, false);
            }
            break;
        default:
            break;
    }
}

void SdlInputMapper::Apply(Input& input) {
    if (!_edges.empty()) {
        const Edge edge = _edges.front();
        _edges.pop_front();
        _reportedDown = edge.down;
        // While more edges wait, report where this one happened.
        const glm::vec2 at = _edges.empty() ? _position : edge.position;
        const int touches = std::max(touchCount(), edge.down ? 1 : 0);
        input.SetPointer(edge.down, at, touches);
    } else {
        input.SetPointer(_reportedDown, _position, std::max(touchCount(), _reportedDown ? 1 : 0));
    }

    for (KeyCode key : _lateReleases) {
        input.SetKey(key, false);
    }
    _lateReleases.clear();
    // A key pressed and released between two frames is still pressed for one frame. A key
    // held from before and let go after another key went down is still held in this frame,
    // so the two read as a chord however the frame boundary fell between the events.
    for (size_t i = 0; i < _keyEvents.size(); ++i) {
        // Plain copies: clang before 16 cannot capture a structured binding.
        const auto key = _keyEvents[i].first;
        const bool down = _keyEvents[i].second;
        const auto before = _keyEvents.begin() + static_cast<std::ptrdiff_t>(i);
        if (!down) {
            const bool pressedHere = std::any_of(_keyEvents.begin(), before, [key](const auto& e) {
                return e.first == key && e.second;
            });
            const bool otherPressedFirst =
                std::any_of(_keyEvents.begin(), before,
                            [key](const auto& e) { return e.first != key && e.second; });
            if (!pressedHere && otherPressedFirst) {
                _lateReleases.push_back(key);
            } else {
                input.SetKey(key, false);
            }
            continue;
        }
        const bool releasedLater =
            std::any_of(_keyEvents.begin() + static_cast<std::ptrdiff_t>(i) + 1, _keyEvents.end(),
                        [key](const auto& e) { return e.first == key && !e.second; });
        if (releasedLater) {
            input.TapKey(key);
        } else {
            input.SetKey(key, true);
        }
    }
    _keyEvents.clear();
}

}  // namespace orbitune
