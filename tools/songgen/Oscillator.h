#pragma once

#include <cmath>

namespace orbitune::songgen {

enum class Wave { Sine, Triangle, Saw, Square, Pulse25, Pulse12 };

// Band-limited oscillator (polyBLEP edges), phase in [0, 1).
class Oscillator {
  public:
    void SetPhase(double phase) { _phase = phase - std::floor(phase); }
    double Next(Wave wave, double frequencyHz);

  private:
    double _phase = 0.0;
};

}  // namespace orbitune::songgen
