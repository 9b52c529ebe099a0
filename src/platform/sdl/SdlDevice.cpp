#include "platform/sdl/SdlDevice.h"

#include "platform/Log.h"
#include "platform/Time.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace orbitune {

void SdlDevice::Vibrate(int milliseconds) {
    if (milliseconds > 0) {
        ++_vibrations;
    }
}

void SdlDevice::SetTargetFrameRate(int framesPerSecond) {
    if (_time) {
        _time->SetTargetFrameRate(framesPerSecond);
    }
}

void SdlDevice::SetBrightness(float brightness) {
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
