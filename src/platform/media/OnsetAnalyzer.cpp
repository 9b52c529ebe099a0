#include "platform/media/OnsetAnalyzer.h"

#include "platform/AudioClip.h"
#include "platform/AudioClipReader.h"
#include "platform/media/SpectralFluxOnsets.h"
#include "platform/media/internal/AubioHandles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace orbitune {

namespace {

// One section of a Butterworth low-pass (bilinear transform) with quality q.
AubioFilter LowpassSection(const AubioLibrary& aubio, double cutoff, double rate, double q) {
    const double w = 2.0 * 3.14159265358979323846 * cutoff / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double cosw = std::cos(w);
    const double a0 = 1.0 + alpha;
    const double b1 = (1.0 - cosw) / a0;
    return AubioFilter(aubio.new_aubio_filter_biquad(b1 / 2.0, b1, b1 / 2.0, -2.0 * cosw / a0,
                                                     (1.0 - alpha) / a0));
}

float Rms(const fvec_t& hop) {
    double sum = 0.0;
    for (uint_t i = 0; i < hop.length; ++i) {
        sum += static_cast<double>(hop.data[i]) * hop.data[i];
    }
    return static_cast<float>(std::sqrt(sum / std::max<uint_t>(hop.length, 1)));
}

FluxOnsetSettings BandFluxSettings(const OnsetOptions& options) {
    FluxOnsetSettings settings;
    settings.threshold = options.threshold;
    settings.minimumGapMs = options.minimumGapMs;
    settings.silenceDb = options.silenceDb;
    if (options.lowpassHz > 0.0f) {
        settings.highestHz = options.lowpassHz;
    }
    return settings;
}

void KeepBandFluxOnsets(const SpectralFluxOnsets& detector, AudioAnalysis& result) {
    for (const FluxOnset& found : detector.Onsets()) {
        if (result.onsets.empty() || found.time > result.onsets.back()) {
            result.onsets.push_back(found.time);
            result.onsetStrength.push_back(found.strength);
        }
    }
}

}  // namespace

AudioAnalysis OnsetAnalyzer::Analyze(const AudioClip& clip, const OnsetOptions& options,
                                     std::string& error) {
    AudioAnalysis result;
    const AubioLibrary* aubio = AubioLibrary::Get(error);
    if (!aubio) {
        return result;
    }
    const auto rate = static_cast<uint_t>(clip.frequency());
    const auto window = static_cast<uint_t>(options.windowSize);
    const auto hopSize = static_cast<uint_t>(options.hopSize);
    if (options.hopSize <= 0 || options.windowSize < options.hopSize) {
        error = "the analysis window must be at least one hop long";
        return result;
    }
    const bool bandFlux = options.method == BandFluxMethod;
    AubioOnset onset;
    if (!bandFlux) {
        onset.reset(aubio->new_aubio_onset(options.method.c_str(), window, hopSize, rate));
    }
    AubioTempo tempo(aubio->new_aubio_tempo("default", window, hopSize, rate));
    if ((!onset && !bandFlux) || !tempo) {
        error = "aubio does not accept onset method \"" + options.method + "\" at " +
                std::to_string(rate) + " Hz";
        return result;
    }
    if (onset) {
        aubio->aubio_onset_set_threshold(onset.get(), options.threshold);
        aubio->aubio_onset_set_minioi_ms(onset.get(), options.minimumGapMs);
        aubio->aubio_onset_set_silence(onset.get(), options.silenceDb);
    }

    // Fourth order: two sections.
    std::vector<AubioFilter> lowpass;
    if (options.lowpassHz > 0.0f && options.lowpassHz < clip.frequency() / 2.0f) {
        lowpass.push_back(LowpassSection(*aubio, options.lowpassHz, rate, 0.5412));
        lowpass.push_back(LowpassSection(*aubio, options.lowpassHz, rate, 1.3066));
    }
    AubioFvec hop(aubio->new_fvec(hopSize));
    AubioFvec onsetOut(aubio->new_fvec(1));
    AubioFvec tempoOut(aubio->new_fvec(1));
    result.hopSeconds = static_cast<double>(hopSize) / rate;
    result.length = clip.length();
    result.energy.reserve(static_cast<size_t>(clip.samples() / hopSize + 1));
    // The band flux walks the clip on its own hops beside this pass, through the same
    // reader: whichever is behind reads next, so the clip is decoded once.
    std::optional<SpectralFluxOnsets> flux;
    if (bandFlux) {
        flux.emplace(clip.frequency(), BandFluxSettings(options));
    }
    std::vector<float> fluxHop(flux ? static_cast<size_t>(flux->hopSize()) : 0);
    const int64_t samples = clip.samples();
    AudioClipReader reader(clip);
    int64_t frame = 0;
    int64_t fluxFrame = fluxHop.empty() ? samples : 0;
    while (frame < samples || fluxFrame < samples) {
        if (fluxFrame < samples && (fluxFrame <= frame || frame >= samples)) {
            reader.ReadMono(fluxFrame, fluxHop);
            flux->Add(fluxHop);
            fluxFrame += static_cast<int64_t>(fluxHop.size());
            continue;
        }
        reader.ReadMono(frame, {hop->data, hop->length});
        result.energy.push_back(Rms(*hop));
        for (AubioFilter& section : lowpass) {
            aubio->aubio_filter_do(section.get(), hop.get());
        }
        if (onset) {
            aubio->aubio_onset_do(onset.get(), hop.get(), onsetOut.get());
            if (onsetOut->data[0] != 0.0f) {
                const double at = aubio->aubio_onset_get_last_s(onset.get());
                if (result.onsets.empty() || at > result.onsets.back()) {
                    result.onsets.push_back(at);
                    result.onsetStrength.push_back(aubio->aubio_onset_get_descriptor(onset.get()));
                }
            }
        }
        aubio->aubio_tempo_do(tempo.get(), hop.get(), tempoOut.get());
        if (tempoOut->data[0] != 0.0f) {
            result.beats.push_back(aubio->aubio_tempo_get_last_s(tempo.get()));
        }
        frame += hopSize;
    }
    result.bpm = aubio->aubio_tempo_get_bpm(tempo.get());
    if (flux) {
        KeepBandFluxOnsets(*flux, result);
    }
    return result;
}

OnsetScore OnsetAnalyzer::Score(const std::vector<double>& detected,
                                const std::vector<double>& truth, double toleranceSeconds) {
    OnsetScore score;
    score.detected = static_cast<int>(detected.size());
    score.truth = static_cast<int>(truth.size());
    size_t d = 0;
    size_t t = 0;
    while (d < detected.size() && t < truth.size()) {
        if (std::fabs(detected[d] - truth[t]) <= toleranceSeconds) {
            ++score.matched;
            ++d;
            ++t;
        } else if (detected[d] < truth[t]) {
            ++d;
        } else {
            ++t;
        }
    }
    return score;
}

}  // namespace orbitune
