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

AudioOutputClock::AudioOutputClock(int frequency, int latencyFrames, double bandwidth)
    : _frequency(std::max(1, frequency)),
      _latencyFrames(std::max(0, latencyFrames)),
      _bandwidth(bandwidth) {}

void AudioOutputClock::Reset(double now, std::int64_t firstFrame, int frames) {
    _running = true;
    _firstFrame = firstFrame;
    _frames = frames;
    _period = static_cast<double>(frames) / _frequency;
    _t0 = now;
    _t1 = now + _period;
    const double omega = 2.0 * M_PI * _bandwidth * _period;
    _b = std::sqrt(2.0) * omega;
    _c = omega * omega;
}

void AudioOutputClock::OnCallback(double now, std::int64_t firstFrame, int frames) {
    if (frames <= 0) {
        return;
    }
    const bool contiguous = _running && firstFrame == _firstFrame + _frames && frames == _frames;
    if (!contiguous || std::fabs(now - _t1) > kResyncPeriods * _period) {
        Reset(now, firstFrame, frames);
        return;
    }
    const double error = now - _t1;
    _t0 = _t1;
    _t1 += _b * error + _period;
    _period += _c * error;
    _firstFrame = firstFrame;
}

double AudioOutputClock::HeardFrame(double now) const {
    if (!_running) {
        return 0.0;
    }
    const double span = std::max(1e-6, _t1 - _t0);
    const double progress = std::clamp((now - _t0) / span, 0.0, kMaxOverrun);
    const double heard =
        static_cast<double>(_firstFrame - _latencyFrames) + progress * static_cast<double>(_frames);
    return std::max(0.0, heard);
}

double AudioOutputClock::measuredRate() const {
    return _running && _period > 0.0 ? static_cast<double>(_frames) / _period : _frequency;
}

}  // namespace orbitune
