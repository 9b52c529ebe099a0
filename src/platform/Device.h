#pragma once

namespace orbitune {

// Whether the screen may dim and lock while the game runs.
enum class SleepTimeout {
    NeverSleep,
    SystemSetting,
};

// The handset around the game: vibration, frame pacing, screen brightness, sleep and the
// screen's size. Reached with engine().Get<Device>(); a backend provides one.
class Device {
  public:
    virtual ~Device() = default;

    // Vibrates for `milliseconds` at the default amplitude; 0 or less does nothing.
    virtual void Vibrate(int milliseconds) = 0;
    // Frames per second the game asks for; 0 or less means the platform default.
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;
    // Brightness of this app's screen, 0 (darkest) to 1 (brightest); values outside
    // are clamped. Affects the game's own window only, never the system or monitor.
    virtual void SetBrightness(float brightness) = 0;
    virtual void SetSleepTimeout(SleepTimeout timeout) = 0;

    // Screen size in pixels.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
};

}  // namespace orbitune
