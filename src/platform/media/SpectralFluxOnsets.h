#pragma once

#include <memory>
#include <span>
#include <vector>

namespace orbitune {

class AudioClip;

struct FluxOnset {
    double time = 0.0;      // seconds
    float strength = 0.0f;  // the detection function at the onset (its rise, in log units)
};

struct FluxOnsetSettings {
    // How far a peak of the detection function must stand above its neighbourhood's mean
    // to be an onset, in the function's log units.
    float threshold = 0.55f;
    float minimumGapMs = 40.0f;  // onsets closer than this are one
    float highestHz = 17000.0f;  // the top of the highest band
};

// Onsets of the mono mix where the spectrum rises (the "SuperFlux" of Boeck and Widmer):
// the magnitude spectrum on log-spaced bands (24 an octave), compressed logarithmically
// relative to the song's own level and each band's, so a quiet master, a quiet passage or
// a soft high hat counts as much as a loud one; each band's rise over the loudest of
// itself and its two neighbours a frame before (a vibrato or a glide does not count),
// summed over the bands. A peak is an onset when it is the highest within 30 ms and
// stands a threshold above the mean of the 100 ms before and 70 ms after it: the
// threshold moves with the music, so weak onsets in busy passages stay and the ringing
// after a sustained note does not make a second one. There is no absolute silence gate.
// Magnitudes only: the FFT's phase is never computed.
class SpectralFluxOnsets {
  public:
    static constexpr int WindowSize = 2048;
    static constexpr double HopSeconds = 0.01;

    // Ascending times; empty for a clip without a usable sample rate.
    static std::vector<FluxOnset> Detect(const AudioClip& clip, const FluxOnsetSettings& settings);

    // The same detection fed one hop of the mono mix at a time, for a caller whose own
    // pass over the clip can share the read (and so the decode).
    SpectralFluxOnsets(int frequency, const FluxOnsetSettings& settings);
    ~SpectralFluxOnsets();
    SpectralFluxOnsets(const SpectralFluxOnsets&) = delete;
    SpectralFluxOnsets& operator=(const SpectralFluxOnsets&) = delete;

    // Frames each Add takes; 0 for a sample rate the detection cannot use.
    int hopSize() const;
    // The next hopSize() frames from the clip's start on; a short last hop is padded with
    // silence.
    void Add(std::span<const float> hop);
    // Ascending times of the onsets in all hops added so far.
    std::vector<FluxOnset> Onsets() const;
    // The detection function, one value a hop added, and how far its values lag behind
    // the sound (a value at hop t describes the time t * hop - delaySeconds()).
    const std::vector<float>& function() const;
    double delaySeconds() const;

  private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace orbitune
