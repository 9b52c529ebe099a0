#pragma once

#include "platform/Engine.h"
#include "platform/FrameDriver.h"

#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace orbitune {

// Runs the engine on a virtual clock: every frame lasts exactly frameSeconds, devices
// (the virtual audio device) advance by that much, and input comes from a script.
class HeadlessBackend : public FrameDriver {
  public:
    explicit HeadlessBackend(Engine& engine, double frameSeconds = 1.0 / 60.0)
        : _engine(engine), _frameSeconds(frameSeconds) {}

    double frameSeconds() const override { return _frameSeconds; }
    std::int64_t framesRun() const override { return _framesRun; }

    // Called before each frame with the frame length (advance virtual devices here).
    void AddTicker(std::function<void(double)> ticker) { _tickers.push_back(std::move(ticker)); }

    // Input script: an action applied just before the frame numbered `frame` (counted
    // from 1 by this backend) runs.
    void At(std::int64_t frame, std::function<void(Input&)> action);
    // Pointer helpers in viewport coordinates, applied before the next frame.
    void PointerDown(glm::vec2 position) override;
    void PointerMove(glm::vec2 position) override;
    void PointerUp() override;
    void TapKey(KeyCode key) override;
    void KeyDown(KeyCode key) override;
    void KeyUp(KeyCode key) override;
    void TapPadButton(PadButton button) override;
    void PadButtonDown(PadButton button) override;
    void PadButtonUp(PadButton button) override;
    void MovePadAxis(PadAxis axis, float value) override;

    // The virtual clock: seconds of all frames run. A frame stands for the moment its
    // length has passed (the audio device is advanced by it before the frame runs).
    double clockSeconds() const { return _clockSeconds; }
    // A key tapped at a moment of the virtual clock: seen by the first frame whose moment
    // is at or after it, with its own time.
    void TapKeyAt(KeyCode key, double clockSeconds);
    void ReplaceInput(const std::function<void(Input&)>& write) override { write(_engine.input()); }
    // From now on frames of that length; none keeps the length they have.
    void FixFrameSeconds(std::optional<double> seconds) override {
        if (seconds && *seconds > 0.0) {
            _frameSeconds = *seconds;
        }
    }

    // False once the engine was asked to quit.
    bool RunFrame() override;
    void RunFrames(int count) override;
    // Runs until the condition holds (checked after each frame) or maxFrames pass;
    // returns whether it held.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames);
    // For work done on another thread (a download, a decode, the ad network): runs frames
    // until the condition holds, pausing briefly after each frame while it does not, for
    // at most `limit` of real time. Headless frames cost next to nothing, so a frame count
    // says nothing about how long a loaded machine takes to finish that work.
    bool RunUntilWithin(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(120));

  private:
    Engine& _engine;
    double _frameSeconds;
    std::int64_t _framesRun = 0;
    std::vector<std::function<void(double)>> _tickers;
    std::multimap<std::int64_t, std::function<void(Input&)>> _script;
    struct TimedTap {
        KeyCode key;
        double at;
    };
    std::vector<TimedTap> _timedTaps;
    double _clockSeconds = 0.0;
    bool _pointerDown = false;
    glm::vec2 _pointer{0.5f, 0.5f};
};

}  // namespace orbitune
