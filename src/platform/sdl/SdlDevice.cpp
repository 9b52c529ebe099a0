/*
 * Carries out the game's device requests through SDL. SdlBackend reports controllers as they come
 * and go, and Vibrate uses those open at that moment. If none of them rumbles, it starts a visual
 * cue instead, which the backend reads while drawing. Screen sizes are asked of the window on each
 * call, so a resize shows at once.
 */
#include "platform/sdl/SdlDevice.h"

#include "platform/Log.h"
#include "platform/Time.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace orbitune {

SdlDevice::~SdlDevice() {
    for (SDL_GameController* controller : _controllers) {
        SDL_GameControllerClose(controller);
    }
}

double SdlDevice::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlDevice::Vibrate(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    ++_vibrations;
    bool rumbled = false;
    // Every controller is tried, even after one has rumbled. 0xC000 of 0xFFFF is about three
    // quarters of full strength on both motors.
    for (SDL_GameController* controller : _controllers) {
        rumbled |= SDL_GameControllerRumble(controller, 0xC000, 0xC000,
                                            static_cast<Uint32>(milliseconds)) == 0;
    }
    if (!rumbled) {
        _cue.Start(Now(), milliseconds);
    }
}

void SdlDevice::AddController(int joystickIndex) {
    if (!SDL_IsGameController(joystickIndex)) {
        return;
    }
    if (SDL_GameController* controller = SDL_GameControllerOpen(joystickIndex)) {
        _controllers.push_back(controller);
        Log::Info(std::string("Game controller attached: ") +
                  (SDL_GameControllerName(controller) ? SDL_GameControllerName(controller) : "?"));
    }
}

void SdlDevice::RemoveController(int instanceId) {
    // The controller is closed while its entry is being erased, so the destructor does not close
    // it again. An unknown id removes nothing.
    std::erase_if(_controllers, [instanceId](SDL_GameController* controller) {
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
        if (joystick && SDL_JoystickInstanceID(joystick) == instanceId) {
            SDL_GameControllerClose(controller);
            return true;
        }
        return false;
    });
}

void SdlDevice::SetTargetFrameRate(int framesPerSecond) {
    if (_time) {
        _time->SetTargetFrameRate(framesPerSecond);
    }
}

void SdlDevice::SetBrightness(float brightness) {
    // Clamping would let NaN through, since its comparisons are all false.
    if (std::isnan(brightness)) {
        Log::Warning("Screen brightness NaN ignored");
        return;
    }
    _brightness = std::clamp(brightness, 0.0f, 1.0f);
}

void SdlDevice::SetSleepTimeout(SleepTimeout timeout) {
    if (timeout == SleepTimeout::NeverSleep) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

int SdlDevice::screenWidth() const {
    int width = 0;
    int height = 0;
    if (_window) {
        SDL_GL_GetDrawableSize(_window, &width, &height);
    }
    int windowWidth = 0;
    if (_window && _pictureWidth > 0) {
        SDL_GetWindowSize(_window, &windowWidth, &height);
    }
    if (windowWidth > 0) {
        // With a 540-unit picture in a 900-unit window of 1800 pixels this gives 1080. The window
        // width stays 0 when no picture width is set, which leaves the full width.
        width = std::min(width, _pictureWidth * width / windowWidth);
    }
    return width;
}

int SdlDevice::screenHeight() const {
    int width = 0;
    int height = 0;
    if (_window) {
        SDL_GL_GetDrawableSize(_window, &width, &height);
    }
    return height;
}

}  // namespace orbitune
