#pragma once

#include "platform/Device.h"

#include <optional>

struct SDL_Window;

namespace orbitune {

class Time;

// The desktop handset: the window's size, frame pacing through the engine's Time and the
// screen saver. A desktop has no vibration motor and no backlight of its own, so
// vibrations are only counted and the brightness is kept (the monitor's gamma is never
// touched); a renderer may read brightness() to dim its own picture.
class SdlDevice : public Device {
  public:
    // pictureWidth: the game's part of the window in screen units (0: all of it).
    SdlDevice(SDL_Window* window, Time* time, int pictureWidth = 0)
        : _window(window), _time(time), _pictureWidth(pictureWidth) {}

    void Vibrate(int milliseconds) override;
    void SetTargetFrameRate(int framesPerSecond) override;
    void SetBrightness(float brightness) override;
    void SetSleepTimeout(SleepTimeout timeout) override;
    // The drawable size in pixels of the game's part of the window.
    int screenWidth() const override;
    int screenHeight() const override;

    int vibrationCount() const { return _vibrations; }
    std::optional<float> brightness() const { return _brightness; }

  private:
    SDL_Window* _window;
    Time* _time;
    int _pictureWidth;
    int _vibrations = 0;
    std::optional<float> _brightness;
};

}  // namespace orbitune
