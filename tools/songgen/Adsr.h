#pragma once

namespace orbitune::songgen {

// Attack, decay, sustain, release. Attack rises on a soft curve, decay and release fall
// exponentially and the release tapers to exactly zero, so no note starts or ends with a click.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.05;

    double Level(double t, double gate) const;
    double Length(double gate) const { return gate + release; }
};

}  // namespace orbitune::songgen
