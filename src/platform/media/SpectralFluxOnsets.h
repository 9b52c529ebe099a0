#pragma once

#include <memory>
#include <span>
#include <vector>

namespace orbitune {

class AudioClip;

struct FluxOnset {
    double time = 0.0;      // seconds
    float strength = 0.0f;  // the detection function at the onset, 1 about a strong hit
};

struct FluxOnsetSettings {
    // The least peak of the detection function that is an onset, in units of the clip's
    // strong onsets (about 1.7 where the low, the high and the high-frequency parts all
    // have one).
    float threshold = 0.9f;
    float minimumGapMs = 40.0f;  // onsets closer than this are one
    float silenceDb = -50.0f;    // quieter frames have no onsets
    float highestHz = 16000.0f;  // the top of the highest band
};

// Onsets of the mono mix where the spectrum rises: the positive change of the magnitude on
// log-spaced bands, each compared with the loudest of its neighbours two frames before so
// a vibrato or a glide does not count, summed below and above 250 Hz, each sum scaled by
// the clip's strong onsets, and fused with the high-frequency content that marks drum
// hits. Peaks over the threshold that are the highest within 30 ms and at least a gap
// apart are onsets, refined between frames and moved back by the analysis window's delay.
// The magnitudes are barely compressed, so the loud parts (drums, the melody) outweigh
// quiet arpeggios and pads.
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

  private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace orbitune
