#pragma once

#include "platform/Device.h"
#include "platform/VibrationCue.h"

#include <optional>
#include <vector>

struct SDL_Window;
struct _SDL_GameController;

namespace orbitune {

class Time;

// The desktop handset: the window's size, frame pacing through the engine's Time and the
// screen saver. A desktop has no vibration motor: a vibration goes to the rumble of the
// game controllers attached, and without one it is shown (cue(): a flash and shake the
// window draws). There is no backlight of its own either, so the brightness is kept (the
// monitor's gamma is never touched); a renderer may read brightness() to dim its picture.
class SdlDevice : public Device {
  public:
    // pictureWidth: the game's part of the window in screen units (0: all of it).
    SdlDevice(SDL_Window* window, Time* time, int pictureWidth = 0)
        : _window(window), _time(time), _pictureWidth(pictureWidth) {}
    ~SdlDevice() override;
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    void Vibrate(int milliseconds) override;
    void SetTargetFrameRate(int framesPerSecond) override;
    void SetBrightness(float brightness) override;
    void SetSleepTimeout(SleepTimeout timeout) override;
    // The drawable size in pixels of the game's part of the window.
    int screenWidth() const override;
    int screenHeight() const override;

    int vibrationCount() const { return _vibrations; }
    const VibrationCue& cue() const { return _cue; }
    // Seconds on the clock the cue runs on.
    static double Now();

    // Game controllers come and go (SDL's controller device events).
    void AddController(int joystickIndex);
    void RemoveController(int instanceId);
    int controllerCount() const { return static_cast<int>(_controllers.size()); }
    std::optional<float> brightness() const { return _brightness; }

  private:
    SDL_Window* _window;
    Time* _time;
    int _pictureWidth;
    int _vibrations = 0;
    VibrationCue _cue;
    std::vector<_SDL_GameController*> _controllers;
    std::optional<float> _brightness;
};

}  // namespace orbitune
