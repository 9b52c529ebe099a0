/*
 * Turns a clip into onsets, beats, tempo and loudness per hop by walking its mono mix hop by hop.
 * The method option picks one of two paths: the band flux first collects its detection function
 * for the whole clip and then takes onsets and beats from it, while the aubio path feeds each hop
 * to an onset and a tempo object and notes what they report at once. Scoring stands apart: it
 * compares two ascending lists of times and needs no audio.
 */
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
    // The cutoff as an angle per sample: 1000 Hz at 48000 Hz gives about 0.131 radians.
    const double w = 2.0 * 3.14159265358979323846 * cutoff / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double cosw = std::cos(w);
    const double a0 = 1.0 + alpha;
    const double b1 = (1.0 - cosw) / a0;
    // Everything is divided by a0 because the biquad takes its leading feedback coefficient as 1.
    // The feed-forward terms add up to the same value as 1 plus the two feedback terms, so a
    // constant signal passes at gain 1.
    return AubioFilter(aubio.new_aubio_filter_biquad(b1 / 2.0, b1, b1 / 2.0, -2.0 * cosw / a0,
                                                     (1.0 - alpha) / a0));
}

float Rms(const fvec_t& hop) {
    double sum = 0.0;
    for (uint_t i = 0; i < hop.length; ++i) {
        sum += static_cast<double>(hop.data[i]) * hop.data[i];
    }
    // The lower bound of 1 makes an empty hop give 0 instead of dividing by zero.
    return static_cast<float>(std::sqrt(sum / std::max<uint_t>(hop.length, 1)));
}

FluxOnsetSettings BandFluxSettings(const OnsetOptions& options) {
    FluxOnsetSettings settings;
    settings.threshold = options.threshold;
    settings.minimumGapMs = options.minimumGapMs;
    // Without a cutoff the detector's own top frequency stays in force. Window, hop and silence
    // options are not passed on, since the flux has its own framing.
    if (options.lowpassHz > 0.0f) {
        settings.highestHz = options.lowpassHz;
    }
    return settings;
}

// aubio's tempo tracker, fed with the band flux instead of a detection function of its own
// (and so without a second phase vocoder): the same peak picker's thresholded function,
// in windows of about 5.8 s, tracked every quarter window.
void TrackBeats(const AubioLibrary& aubio, const SpectralFluxOnsets& flux, int rate,
                AudioAnalysis& result) {
    const auto hop = static_cast<uint_t>(flux.hopSize());
    const double hopSeconds = static_cast<double>(hop) / rate;
    uint_t window = 1;
    // The window is the first power of two that covers 5.8 s in hops: a hop of 256 at 44100 Hz
    // needs 999.1, so it becomes 1024 with a step of 256.
    while (window < 5.8 * rate / hop) {
        window *= 2;
    }
    const uint_t step = window / 4;
    AubioBeatTracking tracker(aubio.new_aubio_beattracking(window, hop, static_cast<uint_t>(rate)));
    AubioPeakPicker picker(aubio.new_aubio_peakpicker());
    AubioFvec frames(aubio.new_fvec(window));
    AubioFvec out(aubio.new_fvec(step));
    AubioFvec value(aubio.new_fvec(1));
    AubioFvec picked(aubio.new_fvec(1));
    // Giving up here leaves the beats empty and the tempo 0 but keeps the onsets already in the
    // result.
    if (!tracker || !picker || !frames || !out || !value || !picked) {
        return;
    }
    aubio.aubio_peakpicker_set_threshold(picker.get(), 0.3f);
    const std::vector<float>& function = flux.function();
    uint_t position = 0;
    for (size_t t = 0; t < function.size(); ++t) {
        // Once a quarter window of new values is in, the tracker predicts the beats of the next
        // quarter. The window then slides left by one step and its tail is cleared for the coming
        // values, which is why this runs before the current value is stored.
        if (position == step) {
            aubio.aubio_beattracking_do(tracker.get(), frames.get(), out.get());
            std::copy(frames->data + step, frames->data + window, frames->data);
            std::fill(frames->data + window - step, frames->data + window, 0.0f);
            position = 0;
        }
        value->data[0] = function[t];
        aubio.aubio_peakpicker_do(picker.get(), value.get(), picked.get());
        frames->data[window - step + position] =
            aubio.aubio_peakpicker_get_thresholded_input(picker.get())->data[0];
        // The first element bounds the entries in use; the others are beat positions in hops
        // within the current step. An entry of 12.25 fires when the position is 12 and puts the
        // beat a quarter hop after hop t.
        for (uint_t i = 1; i < static_cast<uint_t>(out->data[0]) && i < step; ++i) {
            const double at = std::floor(out->data[i]);
            if (static_cast<uint_t>(at) == position) {
                const double time =
                    (static_cast<double>(t) + out->data[i] - at) * hopSeconds - flux.delaySeconds();
                // Taking off the flux's delay can move an early beat before the clip's start. Such
                // beats are dropped, as are those no later than the last one, so the list stays
                // strictly ascending.
                if (time >= 0.0 && (result.beats.empty() || time > result.beats.back())) {
                    result.beats.push_back(time);
                }
            }
        }
        ++position;
    }
    result.bpm = aubio.aubio_beattracking_get_bpm(tracker.get());
}

// One pass on the flux's own hops: the onsets, the loudness of each hop and the beats.
AudioAnalysis AnalyzeBandFlux(const AudioClip& clip, const OnsetOptions& options,
                              std::string& error) {
    AudioAnalysis result;
    const AubioLibrary* aubio = AubioLibrary::Get(error);
    if (!aubio) {
        return result;
    }
    SpectralFluxOnsets flux(clip.frequency(), BandFluxSettings(options));
    // A hop size of 0 marks a detector that could not be set up, for instance at a rate below 1000
    // Hz. It has to be caught here because the hop is a divisor and the loop's step below.
    if (flux.hopSize() == 0) {
        error = "the band flux cannot analyse audio at " + std::to_string(clip.frequency()) + " Hz";
        return result;
    }
    const auto hopSize = static_cast<size_t>(flux.hopSize());
    result.hopSeconds = static_cast<double>(hopSize) / clip.frequency();
    result.length = clip.length();
    result.energy.reserve(static_cast<size_t>(clip.samples()) / hopSize + 1);
    AudioClipReader reader(clip);
    std::vector<float> hop(hopSize);
    for (int64_t frame = 0; frame < clip.samples(); frame += static_cast<int64_t>(hopSize)) {
        reader.ReadMono(frame, hop);
        double sum = 0.0;
        for (float v : hop) {
            sum += static_cast<double>(v) * v;
        }
        result.energy.push_back(static_cast<float>(std::sqrt(sum / static_cast<double>(hopSize))));
        flux.Add(hop);
    }
    // Onsets are picked only after the last hop, as the peak test also looks at later frames.
    // Times before the start are clamped to 0 there, so two onsets could coincide; the comparison
    // keeps the first, and both vectors stay equally long.
    for (const FluxOnset& found : flux.Onsets()) {
        if (result.onsets.empty() || found.time > result.onsets.back()) {
            result.onsets.push_back(found.time);
            result.onsetStrength.push_back(found.strength);
        }
    }
    if (options.beats) {
        TrackBeats(*aubio, flux, clip.frequency(), result);
    }
    return result;
}

}  // namespace

AudioAnalysis OnsetAnalyzer::Analyze(const AudioClip& clip, const OnsetOptions& options,
                                     std::string& error) {
    if (options.method == BandFluxMethod) {
        return AnalyzeBandFlux(clip, options, error);
    }
    AudioAnalysis result;
    const AubioLibrary* aubio = AubioLibrary::Get(error);
    if (!aubio) {
        return result;
    }
    const auto rate = static_cast<uint_t>(clip.frequency());
    const auto window = static_cast<uint_t>(options.windowSize);
    const auto hopSize = static_cast<uint_t>(options.hopSize);
    // The check reads the signed options, because a negative hop would already be a huge number
    // after the cast to uint_t.
    if (options.hopSize <= 0 || options.windowSize < options.hopSize) {
        error = "the analysis window must be at least one hop long";
        return result;
    }
    AubioOnset onset(aubio->new_aubio_onset(options.method.c_str(), window, hopSize, rate));
    AubioTempo tempo(aubio->new_aubio_tempo("default", window, hopSize, rate));
    if (!onset || !tempo) {
        error = "aubio does not accept onset method \"" + options.method + "\" at " +
                std::to_string(rate) + " Hz";
        return result;
    }
    // With aubioDefaults the setters are skipped, which leaves the values aubio chose for the
    // method when the object was made.
    if (!options.aubioDefaults) {
        aubio->aubio_onset_set_threshold(onset.get(), options.threshold);
        aubio->aubio_onset_set_minioi_ms(onset.get(), options.minimumGapMs);
        aubio->aubio_onset_set_silence(onset.get(), options.silenceDb);
    }

    // Fourth order: two sections.
    std::vector<AubioFilter> lowpass;
    // A cutoff at or above half the sample rate has nothing to remove, so the list stays empty and
    // the hop passes unfiltered. The two q values are those of a fourth-order Butterworth; their
    // product, 0.707, is the gain at the cutoff.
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
    AudioClipReader reader(clip);
    for (int64_t frame = 0; frame < clip.samples(); frame += hopSize) {
        reader.ReadMono(frame, {hop->data, hop->length});
        // Loudness is measured before the sections run, because they overwrite the hop in place.
        // From then on the onset and tempo objects both see the filtered signal.
        result.energy.push_back(Rms(*hop));
        for (AubioFilter& section : lowpass) {
            aubio->aubio_filter_do(section.get(), hop.get());
        }
        aubio->aubio_onset_do(onset.get(), hop.get(), onsetOut.get());
        if (onsetOut->data[0] != 0.0f) {
            const double at = aubio->aubio_onset_get_last_s(onset.get());
            if (result.onsets.empty() || at > result.onsets.back()) {
                result.onsets.push_back(at);
                result.onsetStrength.push_back(aubio->aubio_onset_get_descriptor(onset.get()));
            }
        }
        if (!options.beats) {
            continue;
        }
        aubio->aubio_tempo_do(tempo.get(), hop.get(), tempoOut.get());
        if (tempoOut->data[0] != 0.0f) {
            result.beats.push_back(aubio->aubio_tempo_get_last_s(tempo.get()));
        }
    }
    result.bpm = options.beats ? aubio->aubio_tempo_get_bpm(tempo.get()) : 0.0;
    return result;
}

// Walks both lists once and never goes back, so unsorted input would lose matches. With detections
// 1.00, 1.02 and 2.00, true onsets 1.01 and 2.30 and a tolerance of 0.05, the first two times pair
// up, the other detections are passed over as too early, and matched ends at 1: precision 1/3,
// recall 1/2.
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
