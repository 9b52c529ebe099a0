/*
 * A two-state filter that yields low, band and high outputs from one step; SetParams must come
 * first, as the initial zero coefficients silence the low output.
 */
#pragma once

namespace orbitune::songgen {

// Zero-delay-feedback state-variable filter: stable under fast cutoff sweeps.
class Svf {
  public:
    struct Out {
        double low;
        double band;
        double high;
    };

    void SetParams(double cutoffHz, double q);
    Out Process(double input);
    // Each of these advances the state, so call just one per sample.
    double Low(double input) { return Process(input).low; }
    double High(double input) { return Process(input).high; }
    double Band(double input) { return Process(input).band; }

  private:
    double _a1 = 0.0, _a2 = 0.0, _a3 = 0.0, _k = 1.0;
    double _ic1 = 0.0, _ic2 = 0.0;
};

}  // namespace orbitune::songgen
