#include "platform/sdl/AudioOutputClock.h"

#include <algorithm>
#include <cmath>

namespace orbitune {

namespace {

// A callback this many periods away from where it was expected means the device stalled
// (or the machine slept): start the loop again rather than crawl back to it.
constexpr double kResyncPeriods = 4.0;
// How far past the last callback's frames the clock may run before it waits.
constexpr double kMaxOverrun = 1.5;

}  // namespace

AudioOutputClock::AudioOutputClock(int frequency, int latencyFrames, double window)
    : _frequency(std::max(1, frequency)),
      _latencyFrames(std::max(0, latencyFrames)),
      _window(std::max(0.1, window)) {}

void AudioOutputClock::Reset(double now, std::int64_t firstFrame, int frames) {
    _running = true;
    _firstFrame = firstFrame;
    _frames = frames;
    _points.clear();
    _origin = now;
    _points.push_back({0.0, static_cast<double>(firstFrame)});
    _intercept = static_cast<double>(firstFrame);
    _rate = _frequency;
    _lastCallback = now;
}

// Each callback says "frame f starts playing about now"; single wake-ups are late by
// scheduler noise, so the clock follows the line through many of them, not the last.
void AudioOutputClock::Fit() {
    const double n = static_cast<double>(_points.size());
    if (_points.size() < 8) {
        // Too few to trust a slope yet: the nominal rate through the newest callback.
        _rate = _frequency;
        _intercept = _points.back().frame - _rate * _points.back().time;
        return;
    }
    double st = 0, sf = 0;
    for (const Point& p : _points) {
        st += p.time;
        sf += p.frame;
    }
    const double mt = st / n, mf = sf / n;
    double stt = 0, stf = 0;
    for (const Point& p : _points) {
        stt += (p.time - mt) * (p.time - mt);
        stf += (p.time - mt) * (p.frame - mf);
    }
    double rate = stt > 0 ? stf / stt : _frequency;
    // A device's pace is near its nominal rate; anything else is a stall in the window.
    rate = std::clamp(rate, 0.8 * _frequency, 1.2 * _frequency);
    _rate = rate;
    // Callbacks are never early, only late: the line goes through the earliest of them.
    double lowest = 0.0;
    bool first = true;
    for (const Point& p : _points) {
        const double residual = p.frame - (mf + rate * (p.time - mt));
        if (first || residual > lowest) {
            lowest = residual;
            first = false;
        }
    }
    _intercept = mf - rate * mt + lowest;
}

void AudioOutputClock::OnCallback(double now, std::int64_t firstFrame, int frames) {
    if (frames <= 0) {
        return;
    }
    const double period = static_cast<double>(frames) / _frequency;
    const bool contiguous = _running && firstFrame == _firstFrame + _frames && frames == _frames;
    if (!contiguous || now - _lastCallback > kResyncPeriods * period) {
        Reset(now, firstFrame, frames);
        return;
    }
    _firstFrame = firstFrame;
    _lastCallback = now;
    _points.push_back({now - _origin, static_cast<double>(firstFrame)});
    while (!_points.empty() && _points.front().time < _points.back().time - _window) {
        _points.pop_front();
    }
    Fit();
}

double AudioOutputClock::HeardFrame(double now) const {
    if (!_running) {
        return 0.0;
    }
    double heard = _intercept + _rate * (now - _origin);
    // Not beyond what the last callback handed out by more than a little.
    const double limit =
        static_cast<double>(_firstFrame) + kMaxOverrun * static_cast<double>(_frames);
    heard = std::min(heard, limit);
    return std::max(0.0, heard - static_cast<double>(_latencyFrames));
}

double AudioOutputClock::measuredRate() const {
    return _running ? _rate : _frequency;
}

}  // namespace orbitune
