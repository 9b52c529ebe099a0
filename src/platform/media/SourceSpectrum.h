#pragma once

#include "platform/media/SpectrumAnalyzer.h"

#include <memory>
#include <span>
#include <vector>

namespace orbitune {

class AudioSource;

// The spectrum of what an AudioSource plays. Keeps its analyser between reads, so a
// detector reading every frame plans its FFT once. Main thread only.
class SourceSpectrum {
  public:
    // Magnitude spectrum of the most recent 2 * spectrum.size() samples of `channel`
    // before the source's play position (the clip's signal, before volume and mute), as
    // SpectrumAnalyzer describes. spectrum.size() must be a power of two from 64 to 8192.
    // All zeros while the source is not playing; an invalid size or channel is logged
    // and gives zeros.
    void Read(const AudioSource& source, std::span<float> spectrum, int channel, FFTWindow window);

  private:
    std::unique_ptr<SpectrumAnalyzer> _analyzer;
    std::vector<float> _block;
};

}  // namespace orbitune
