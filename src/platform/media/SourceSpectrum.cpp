/*
 * Gives the spectrum of what a source is playing: it checks the request, copies the latest samples
 * into a block and analyses them. The analyser and block are kept between calls, so calls on one
 * object must not overlap.
 */
#include "platform/media/SourceSpectrum.h"

#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"

#include <algorithm>
#include <string>

namespace orbitune {

void SourceSpectrum::Read(const AudioSource& source, std::span<float> spectrum, int channel,
                          FFTWindow window) {
    // Cleared first, so each early return below leaves zeros.
    std::fill(spectrum.begin(), spectrum.end(), 0.0f);
    const int bins = static_cast<int>(spectrum.size());
    if (!SpectrumAnalyzer::IsValidBinCount(bins)) {
        Log::Error("GetSpectrumData needs a power of two from 64 to 8192 values, not " +
                   std::to_string(spectrum.size()));
        return;
    }
    const auto& clip = source.clip();
    if (clip && (channel < 0 || channel >= clip->channels())) {
        Log::Error("GetSpectrumData: clip " + clip->name() + " has no channel " +
                   std::to_string(channel));
        return;
    }
    if (!source.isPlaying()) {
        return;
    }
    // Rebuilt only when the bin count changes; alternating sizes would set it up anew each time.
    if (!_analyzer || _analyzer->bins() != bins) {
        _analyzer = std::make_unique<SpectrumAnalyzer>(bins);
    }
    _block.resize(static_cast<size_t>(_analyzer->blockSize()));
    source.GetOutputData(_block, channel);
    _analyzer->Analyze(_block, window, spectrum);
}

}  // namespace orbitune
