/*
 * Stands in for a phone's hardware by storing requests in lists and optional values. Only the
 * target frame rate also acts on something, the engine's Time when one was given.
 */
#include "platform/headless/HeadlessDevice.h"

#include "platform/Log.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace orbitune {

HeadlessDevice::HeadlessDevice(int width, int height, Time* time)
    : _width(width), _height(height), _time(time) {}

void HeadlessDevice::Vibrate(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    _vibrations.push_back(milliseconds);
}

void HeadlessDevice::SetTargetFrameRate(int framesPerSecond) {
    _targetFrameRates.push_back(framesPerSecond);
    if (_time) {
        _time->SetTargetFrameRate(framesPerSecond);
    }
}

void HeadlessDevice::SetBrightness(float brightness) {
    // NaN has to be caught first: it compares false with both bounds, so the clamp would let it
    // through. The previous brightness stays recorded.
    if (std::isnan(brightness)) {
        Log::Warning("Screen brightness NaN ignored");
        return;
    }
    float clamped = std::clamp(brightness, 0.0f, 1.0f);
    if (clamped != brightness) {
        Log::Warning("Screen brightness " + std::to_string(brightness) + " clamped into 0..1");
    }
    _brightness = clamped;
}

void HeadlessDevice::SetSleepTimeout(SleepTimeout timeout) {
    _sleepTimeout = timeout;
}

void HeadlessDevice::SetScreenSize(int width, int height) {
    _width = width;
    _height = height;
}

// Forgets the recorded requests only; the screen size and a frame rate already applied to Time
// remain.
void HeadlessDevice::ClearRecords() {
    _vibrations.clear();
    _targetFrameRates.clear();
    _brightness.reset();
    _sleepTimeout.reset();
}

}  // namespace orbitune
