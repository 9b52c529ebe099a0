#include "Oscillator.h"

#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace orbitune::songgen {

namespace {

// Residual that removes the step of a naive edge at phase 0 (polyBLEP).
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double PulseWave(double phase, double dt, double width) {
    double value = phase < width ? 1.0 : -1.0;
    value += PolyBlep(phase, dt);
    double shifted = phase - width;
    if (shifted < 0.0) {
        shifted += 1.0;
    }
    value -= PolyBlep(shifted, dt);
    // Remove the DC of an asymmetric pulse.
    return value - (2.0 * width - 1.0);
}

}  // namespace

double Oscillator::Next(Wave wave, double frequencyHz) {
    const double dt = std::clamp(frequencyHz / kSampleRate, 0.0, 0.49);
    double value = 0.0;
    switch (wave) {
        case Wave::Sine:
            value = std::sin(kTwoPi * _phase);
            break;
        case Wave::Triangle:
            // Its corners only bend the slope, so the naive form hardly aliases.
            value = 1.0 - 4.0 * std::abs(_phase - 0.5);
            break;
        case Wave::Saw:
            value = 2.0 * _phase - 1.0 - PolyBlep(_phase, dt);
            break;
        case Wave::Square:
            value = PulseWave(_phase, dt, 0.5);
            break;
        case Wave::Pulse25:
            value = PulseWave(_phase, dt, 0.25);
            break;
        case Wave::Pulse12:
            value = PulseWave(_phase, dt, 0.125);
            break;
    }
    _phase += dt;
    if (_phase >= 1.0) {
        _phase -= 1.0;
    }
    return value;
}

}  // namespace orbitune::songgen
