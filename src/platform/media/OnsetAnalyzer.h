#pragma once

#include <string>
#include <vector>

namespace orbitune {

class AudioClip;

// What the music analysis found in a clip: onsets, beats and tempo (aubio), and the
// loudness over time.
struct AudioAnalysis {
    std::vector<double> onsets;        // seconds, ascending
    std::vector<float> onsetStrength;  // the onset function's value at each onset
    std::vector<double> beats;         // seconds, ascending
    double bpm = 0.0;                  // 0 when no tempo was found
    double hopSeconds = 0.0;           // spacing of `energy`
    std::vector<float> energy;         // RMS of the mono mix per hop, 0..1
    double length = 0.0;               // seconds
};

// The band-wise spectral flux of SpectralFluxOnsets, on its own framing; it also drives the
// beat tracker, and the loudness is measured on its hops.
inline constexpr const char* BandFluxMethod = "bandflux";

struct OnsetOptions {
    // BandFluxMethod, or an aubio onset function: "hfc", "energy", "complex", "phase",
    // "wphase", "specdiff", "kl", "mkl", "specflux".
    std::string method = "specflux";
    float threshold = 0.3f;      // peak-picking threshold of the onset function
    float minimumGapMs = 40.0f;  // onsets closer than this are one
    float silenceDb = -50.0f;    // quieter frames have no onsets (aubio's functions)
    // Low-pass cutoff of the signal the onsets are found in (0: the whole band; for
    // BandFluxMethod the top of its highest band). Cymbals and hats sit above it; kicks,
    // snares and melodies reach below it.
    float lowpassHz = 0.0f;
    // The framing of aubio's onset functions, with their tempo and loudness.
    int windowSize = 1024;
    int hopSize = 256;
    // aubio's functions with aubio's own threshold, gap and silence gate for the method
    // (as its aubioonset tool runs them), instead of the three above.
    bool aubioDefaults = false;
    // Tempo and beats too; without, only the onsets and the loudness.
    bool beats = true;
};

// How well detected onsets meet the true ones: each true onset matches at most one
// detection within the tolerance.
struct OnsetScore {
    int detected = 0;
    int truth = 0;
    int matched = 0;
    double precision() const {
        return detected > 0 ? static_cast<double>(matched) / detected : 0.0;
    }
    double recall() const { return truth > 0 ? static_cast<double>(matched) / truth : 0.0; }
    double f() const {
        const double p = precision();
        const double r = recall();
        return p + r > 0.0 ? 2.0 * p * r / (p + r) : 0.0;
    }
};

// Onset, beat and tempo detection with aubio on the mono mix of a clip. Thread-safe:
// every call makes its own aubio objects.
class OnsetAnalyzer {
  public:
    // Empty analysis, with `error` set, when the options are not accepted by aubio.
    static AudioAnalysis Analyze(const AudioClip& clip, const OnsetOptions& options,
                                 std::string& error);

    // Both lists ascending, in seconds.
    static OnsetScore Score(const std::vector<double>& detected, const std::vector<double>& truth,
                            double toleranceSeconds);
};

}  // namespace orbitune
