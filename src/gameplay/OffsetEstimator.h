#pragma once

#include <string>
#include <vector>

namespace orbitune {

// Turns a player's taps along a steady click track into an audio offset: how much later
// than the beat the player hears (and so taps) it. Each tap is paired with the nearest
// beat, taps far from the others' consensus are dropped as slips, and the rest are
// averaged. Too few taps, or taps too scattered to trust, give no estimate and a reason.
class OffsetEstimator {
  public:
    struct Limits {
        int minimumTaps = 8;
        // Largest spread (standard deviation of the kept taps) that still gives a result.
        double maximumSpreadMs = 35.0;
        // A tap further than this from the median offset is a slip, however tight the
        // rest are.
        double outlierFloorMs = 20.0;
    };

    struct Estimate {
        bool valid = false;
        double offsetMs = 0.0;
        double spreadMs = 0.0;
        int tapsUsed = 0;
        int tapsDropped = 0;
        // Why there is no estimate, in the player's words (with what to do); empty when
        // valid. The figures are in the fields above.
        std::string reason;
    };

    // beats and taps are song positions in seconds; beats ascending.
    static Estimate Measure(const std::vector<double>& beats, const std::vector<double>& taps,
                            const Limits& limits);
    static Estimate Measure(const std::vector<double>& beats, const std::vector<double>& taps) {
        return Measure(beats, taps, Limits{});
    }
};

}  // namespace orbitune
