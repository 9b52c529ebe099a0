/*
 * Derives the filter coefficients from cutoff and Q, then advances two integrator states by one
 * sample per Process call.
 */
#include "Svf.h"

#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace orbitune::songgen {

void Svf::SetParams(double cutoffHz, double q) {
    const double nyquistGuard = 0.45 * kSampleRate;
    // The tangent below grows without bound towards half the sample rate, so the cutoff stops
    // short of it.
    const double fc = std::clamp(cutoffHz, 10.0, nyquistGuard);
    const double g = std::tan(kPi * fc / kSampleRate);
    _k = 1.0 / std::max(q, 0.05);
    _a1 = 1.0 / (1.0 + g * (g + _k));
    _a2 = g * _a1;
    _a3 = g * _a2;
}

Svf::Out Svf::Process(double input) {
    const double v3 = input - _ic2;
    const double v1 = _a1 * _ic1 + _a2 * v3;
    const double v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
    _ic1 = 2.0 * v1 - _ic1;
    _ic2 = 2.0 * v2 - _ic2;
    return {v2, v1, input - _k * v1 - v2};
}

}  // namespace orbitune::songgen
