#pragma once

#include <cstdint>
#include <deque>

namespace orbitune {

// Which output frame the listener hears at a given moment, from the audio callbacks.
//
// Each callback asks for the next `frames` frames of the output stream, which the listener
// hears `latencyFrames` later (the buffer still playing in front of them). Callbacks come
// in steps of a whole buffer and with some jitter (a callback is never early, often late),
// so their times are smoothed by a line fitted through the last few seconds of them, which
// also learns the device's real rate: the heard frame then moves smoothly and at the
// device's pace between callbacks instead of in buffer-sized steps. Times are seconds of one
// monotonic clock.
//
// Not thread-safe: the owner serialises callbacks and reads.
class AudioOutputClock {
  public:
    // The clock is a line fitted through the recent callbacks (about `window` seconds of
    // them): its slope is the device's pace, and it runs along their earliest wake-ups.
    AudioOutputClock(int frequency, int latencyFrames, double window = 3.0);

    // A callback at `now` that will fill output frames [firstFrame, firstFrame + frames).
    void OnCallback(double now, std::int64_t firstFrame, int frames);

    // The output frame heard at `now` (fractional); before the first callback, 0. It may
    // run up to half a buffer past the last callback's frames while waiting for the next.
    double HeardFrame(double now) const;

    bool running() const { return _running; }
    // The device's measured pace in frames per second.
    double measuredRate() const;
    int latencyFrames() const { return _latencyFrames; }

  private:
    struct Point {
        double time;
        double frame;
    };

    void Reset(double now, std::int64_t firstFrame, int frames);
    void Fit();

    int _frequency;
    int _latencyFrames;
    double _window;
    bool _running = false;
    std::int64_t _firstFrame = 0;
    int _frames = 0;
    double _lastCallback = 0.0;
    // Recent callbacks, relative to the first one of this stretch.
    std::deque<Point> _points;
    double _origin = 0.0;
    // The fitted line: frame = _intercept + _rate * (time - _origin).
    double _intercept = 0.0;
    double _rate = 0.0;
};

}  // namespace orbitune
