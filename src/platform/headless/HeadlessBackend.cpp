/*
 * Steps the engine frame by frame on a clock that moves only inside RunFrame, and feeds it input.
 * Pointer, key and pad calls write straight into the engine's Input, while At and TapKeyAt queue
 * entries that RunFrame hands over when their moment comes. The Run loops are built on RunFrame
 * and stop once the engine asks to quit.
 */
#include "platform/headless/HeadlessBackend.h"

#include <thread>

namespace orbitune {

void HeadlessBackend::At(std::int64_t frame, std::function<void(Input&)> action) {
    _script.emplace(frame, std::move(action));
}

void HeadlessBackend::PointerDown(glm::vec2 position) {
    _pointerDown = true;
    _pointer = position;
    _engine.input().SetPointer(true, position, 1);
}

void HeadlessBackend::PointerMove(glm::vec2 position) {
    _pointer = position;
    _engine.input().SetPointer(_pointerDown, position, _pointerDown ? 1 : 0);
}

void HeadlessBackend::PointerUp() {
    _pointerDown = false;
    _engine.input().SetPointer(false, _pointer, 0);
}

void HeadlessBackend::TapKey(KeyCode key) {
    _engine.input().TapKey(key);
}

void HeadlessBackend::KeyDown(KeyCode key) {
    _engine.input().SetKey(key, true);
}

void HeadlessBackend::KeyUp(KeyCode key) {
    _engine.input().SetKey(key, false);
}

void HeadlessBackend::TapPadButton(PadButton button) {
    _engine.input().TapPadButton(button);
}

void HeadlessBackend::PadButtonDown(PadButton button) {
    _engine.input().SetPadButton(button, true);
}

void HeadlessBackend::PadButtonUp(PadButton button) {
    _engine.input().SetPadButton(button, false);
}

void HeadlessBackend::MovePadAxis(PadAxis axis, float value) {
    _engine.input().SetPadAxis(axis, value);
}

void HeadlessBackend::TapKeyAt(KeyCode key, double clockSeconds) {
    _timedTaps.push_back({key, clockSeconds});
}

// The counter and clock move first, so timed taps, script and tickers work with the moment this
// frame stands for. Input has to be in place before the engine's own RunFrame reads it.
bool HeadlessBackend::RunFrame() {
    ++_framesRun;
    _clockSeconds += _frameSeconds;
    std::erase_if(_timedTaps, [this](const TimedTap& tap) {
        if (tap.at > _clockSeconds) {
            return false;
        }
        // The second argument is the tap's age: with frames of 0.1 s, a tap at 0.25 goes out in
        // the third frame, about 0.05 s old.
        _engine.input().TapKey(tap.key, _clockSeconds - tap.at);
        return true;
    });
    // Matches the exact number, so an action queued for a frame that has already run stays unused.
    auto [first, last] = _script.equal_range(_framesRun);
    for (auto it = first; it != last; ++it) {
        it->second(_engine.input());
    }
    _script.erase(first, last);
    for (auto& tick : _tickers) {
        tick(_frameSeconds);
    }
    _engine.RunFrame(_frameSeconds);
    return !_engine.quitRequested();
}

void HeadlessBackend::RunFrames(int count) {
    for (int i = 0; i < count && !_engine.quitRequested(); ++i) {
        RunFrame();
    }
}

bool HeadlessBackend::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames && !_engine.quitRequested(); ++i) {
        RunFrame();
        if (condition()) {
            return true;
        }
    }
    // Also answers when no frame ran, because maxFrames is 0 or quit was already requested.
    return condition();
}

bool HeadlessBackend::RunUntilWithin(const std::function<bool()>& condition,
                                     std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!_engine.quitRequested()) {
        RunFrame();
        if (condition()) {
            return true;
        }
        // Tested after the frame, so even a zero limit runs one frame unless quit was requested.
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        // Leaves the core to the threads doing the work.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

}  // namespace orbitune
