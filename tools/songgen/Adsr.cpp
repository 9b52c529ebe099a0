/*
 * Computes a note's loudness at time t from the envelope settings and the gate length, keeping no
 * state between calls.
 */
#include "Adsr.h"

#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace orbitune::songgen {

double Adsr::Level(double t, double gate) const {
    if (t < 0.0) {
        return 0.0;
    }
    const auto held = [this](double time) {
        const double a = std::max(attack, 0.0015);
        if (time < a) {
            const double x = time / a;
            return x * (2.0 - x);  // quick start, soft arrival at the peak
        }
        const double d = std::max(decay, 0.001);
        // After one full decay exp(-5) leaves about 0.7% of the drop to sustain.
        return sustain + (1.0 - sustain) * std::exp(-5.0 * (time - a) / d);
    };
    if (t < gate) {
        return held(t);
    }
    const double r = std::max(release, 0.003);
    const double since = t - gate;
    if (since >= r) {
        return 0.0;
    }
    const double x = since / r;
    // Starting from held(gate) avoids a jump when the note ends during its attack.
    return held(gate) * std::exp(-4.0 * x) * (1.0 - x);
}

}  // namespace orbitune::songgen
