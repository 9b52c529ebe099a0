#pragma once

#include <cstdint>

namespace orbitune {

// Frame time of the engine. Game time is scaled by timeScale; unscaled time follows the
// frames the backend delivers (wall time in a window, fixed steps headless).
class Time {
  public:
    static constexpr double FixedDeltaTime = 0.02;
    static constexpr double MaximumDeltaTime = 1.0 / 3.0;

    float deltaTime() const { return static_cast<float>(_deltaTime); }
    float unscaledDeltaTime() const { return static_cast<float>(_unscaledDeltaTime); }
    // The frame's length as the backend gave it (a replay plays it again exactly).
    double unscaledDeltaTimeAsDouble() const { return _unscaledDeltaTime; }
    float time() const { return static_cast<float>(_time); }
    double timeAsDouble() const { return _time; }
    double unscaledTime() const { return _unscaledTime; }
    float fixedDeltaTime() const { return static_cast<float>(FixedDeltaTime); }
    float timeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0f : scale; }
    std::int64_t frameCount() const { return _frameCount; }

    // 0 or less: the platform default (vsync in a window).
    int targetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

    // Frame loop only.
    void BeginFrame(double unscaledDelta);
    // True while another fixed step of game time is due this frame.
    bool NextFixedStep();

  private:
    double _deltaTime = 0.0;
    double _unscaledDeltaTime = 0.0;
    double _time = 0.0;
    double _unscaledTime = 0.0;
    double _fixedTime = 0.0;
    float _timeScale = 1.0f;
    std::int64_t _frameCount = 0;
    int _targetFrameRate = -1;
};

}  // namespace orbitune
