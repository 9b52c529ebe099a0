#pragma once

#include "platform/Device.h"

#include <optional>
#include <vector>

namespace orbitune {

class Time;

// A device without hardware: every request is recorded so tests can read it back.
// Given the engine's Time, the target frame rate is also applied there.
class HeadlessDevice : public Device {
  public:
    explicit HeadlessDevice(int width = 540, int height = 960, Time* time = nullptr);

    void Vibrate(int milliseconds) override;
    void SetTargetFrameRate(int framesPerSecond) override;
    void SetBrightness(float brightness) override;
    void SetSleepTimeout(SleepTimeout timeout) override;
    int screenWidth() const override { return _width; }
    int screenHeight() const override { return _height; }

    void SetScreenSize(int width, int height);

    // Every vibration asked for, in milliseconds, in order (ignored requests excluded).
    const std::vector<int>& vibrations() const { return _vibrations; }
    // Every frame rate asked for, in order.
    const std::vector<int>& targetFrameRates() const { return _targetFrameRates; }
    // The brightness last set (after clamping), or none.
    std::optional<float> brightness() const { return _brightness; }
    // The sleep setting last made, or none.
    std::optional<SleepTimeout> sleepTimeout() const { return _sleepTimeout; }
    void ClearRecords();

  private:
    int _width;
    int _height;
    Time* _time;
    std::vector<int> _vibrations;
    std::vector<int> _targetFrameRates;
    std::optional<float> _brightness;
    std::optional<SleepTimeout> _sleepTimeout;
};

}  // namespace orbitune
