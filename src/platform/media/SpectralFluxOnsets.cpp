#include "platform/media/SpectralFluxOnsets.h"

#include "platform/AudioClip.h"
#include "platform/AudioClipReader.h"
#include "platform/media/internal/AubioHandles.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace orbitune {

namespace {

constexpr double LowestHz = 30.0;
constexpr double BandsPerOctave = 24.0;
// log10(1 + c * magnitude): with so small a c the bands stay nearly linear, which keeps
// the loudest sounds ahead of the quiet ones.
constexpr double Compression = 0.001;
// Kicks and basses below, everything else above: each side is scaled on its own, so a
// kick right after a snare still stands out.
constexpr double SplitHz = 250.0;
// Each band rises over the same band this many frames before: soft attacks count whole.
constexpr int Lag = 2;
constexpr double FluxWeight = 0.7;
constexpr double HfcWeight = 0.3;
constexpr double ReferencePercentile = 0.95;
constexpr double StrongestShare = 0.1;
constexpr double PeakHalfWidthSeconds = 0.03;

// A triangular band over FFT bins: rising from `low` to `centre`, falling to `high`.
struct Band {
    int low = 0;
    int centre = 0;
    int high = 0;
    double hz = 0.0;  // the centre's frequency
};

std::vector<Band> LogBands(int rate, double highestHz) {
    const double top = std::min(highestHz, rate * 0.475);
    std::vector<int> edges;
    std::vector<double> edgeHz;
    for (double hz = LowestHz; hz <= top; hz *= std::pow(2.0, 1.0 / BandsPerOctave)) {
        const int bin = static_cast<int>(std::lround(hz * SpectralFluxOnsets::WindowSize / rate));
        // Low bands narrower than a bin are one band.
        if (edges.empty() || bin > edges.back()) {
            edges.push_back(bin);
            edgeHz.push_back(hz);
        }
    }
    std::vector<Band> bands;
    for (size_t i = 0; i + 2 < edges.size(); ++i) {
        bands.push_back({edges[i], edges[i + 1], edges[i + 2], edgeHz[i + 1]});
    }
    return bands;
}

double BandSum(const Band& band, const smpl_t* magnitude) {
    double sum = 0.0;
    for (int k = band.low; k <= band.high; ++k) {
        const double weight =
            k <= band.centre ? (band.centre == band.low
                                    ? 1.0
                                    : static_cast<double>(k - band.low) / (band.centre - band.low))
                             : static_cast<double>(band.high - k) / (band.high - band.centre);
        sum += weight * magnitude[k];
    }
    return sum;
}

// The rise of bands [from, to) over the loudest of each band and its two neighbours in an
// earlier frame.
double Flux(const std::vector<double>& now, const std::vector<double>& before, size_t from,
            size_t to) {
    double sum = 0.0;
    for (size_t b = from; b < to; ++b) {
        double reference = before[b];
        if (b > 0) {
            reference = std::max(reference, before[b - 1]);
        }
        if (b + 1 < before.size()) {
            reference = std::max(reference, before[b + 1]);
        }
        sum += std::max(0.0, now[b] - reference);
    }
    return sum;
}

double LevelDb(const fvec_t& hop) {
    double sum = 0.0;
    for (uint_t i = 0; i < hop.length; ++i) {
        sum += static_cast<double>(hop.data[i]) * hop.data[i];
    }
    const double mean = sum / std::max<uint_t>(hop.length, 1);
    return mean > 0.0 ? 10.0 * std::log10(mean) : -200.0;
}

// Scales a detection function so that its strong peaks are about 1.
void Normalise(std::vector<double>& function) {
    std::vector<double> peaks;
    for (size_t t = 1; t + 1 < function.size(); ++t) {
        if (function[t] > function[t - 1] && function[t] >= function[t + 1]) {
            peaks.push_back(function[t]);
        }
    }
    if (peaks.empty()) {
        return;
    }
    const auto at =
        static_cast<size_t>(ReferencePercentile * static_cast<double>(peaks.size() - 1));
    std::nth_element(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(at), peaks.end());
    // A clip with few onsets has mostly small peaks: the strongest one keeps them small.
    const double strongest = *std::max_element(peaks.begin(), peaks.end());
    const double reference = std::max(peaks[at], StrongestShare * strongest);
    if (reference <= 0.0) {
        return;
    }
    for (double& value : function) {
        value /= reference;
    }
}

size_t FirstBandFrom(const std::vector<Band>& bands, double hz) {
    return static_cast<size_t>(
        std::find_if(bands.begin(), bands.end(), [hz](const Band& b) { return b.hz >= hz; }) -
        bands.begin());
}

int Frames(double seconds, double hopSeconds) {
    return static_cast<int>(std::lround(seconds / hopSeconds));
}

bool IsLocalMaximum(const std::vector<double>& f, int t, int halfWidth) {
    const int n = static_cast<int>(f.size());
    for (int k = std::max(0, t - halfWidth); k <= std::min(n - 1, t + halfWidth); ++k) {
        if (f[k] > f[t]) {
            return false;
        }
    }
    return true;
}

// Where between frames t - 1 and t + 1 the peak of a parabola through them lies.
double SubFrameOffset(const std::vector<double>& f, int t) {
    if (t <= 0 || t + 1 >= static_cast<int>(f.size())) {
        return 0.0;
    }
    const double curvature = f[t - 1] - 2.0 * f[t] + f[t + 1];
    return curvature < 0.0 ? std::clamp(0.5 * (f[t - 1] - f[t + 1]) / curvature, -0.5, 0.5) : 0.0;
}

}  // namespace

struct SpectralFluxOnsets::State {
    const AubioLibrary* aubio = nullptr;
    FluxOnsetSettings settings;
    int rate = 0;
    uint_t hopSize = 0;
    std::vector<Band> bands;
    size_t split = 0;
    AubioPvoc pvoc;
    AubioSpecdesc hfc;
    AubioCvec spectrum;
    AubioFvec hop;
    AubioFvec hfcOut;
    // The last Lag + 1 frames' bands, the newest at frame % (Lag + 1).
    std::vector<std::vector<double>> frames;
    int64_t frame = 0;
    std::vector<double> low;
    std::vector<double> high;
    std::vector<double> highFrequency;
    std::vector<bool> silent;
};

SpectralFluxOnsets::SpectralFluxOnsets(int frequency, const FluxOnsetSettings& settings) {
    if (frequency < 1000) {
        return;
    }
    std::string error;
    const AubioLibrary* aubio = AubioLibrary::Get(error);
    if (!aubio) {
        return;
    }
    auto state = std::make_unique<State>();
    state->aubio = aubio;
    state->settings = settings;
    state->rate = frequency;
    state->hopSize = static_cast<uint_t>(std::max(1L, std::lround(frequency * HopSeconds)));
    state->bands = LogBands(frequency, settings.highestHz);
    state->split = FirstBandFrom(state->bands, SplitHz);
    state->pvoc.reset(aubio->new_aubio_pvoc(WindowSize, state->hopSize));
    state->hfc.reset(aubio->new_aubio_specdesc("hfc", WindowSize));
    state->spectrum.reset(aubio->new_cvec(WindowSize));
    state->hop.reset(aubio->new_fvec(state->hopSize));
    state->hfcOut.reset(aubio->new_fvec(1));
    if (!state->pvoc || !state->hfc || !state->spectrum || !state->hop || !state->hfcOut ||
        state->bands.empty()) {
        return;
    }
    state->frames.assign(Lag + 1, std::vector<double>(state->bands.size(), 0.0));
    _state = std::move(state);
}

SpectralFluxOnsets::~SpectralFluxOnsets() = default;

int SpectralFluxOnsets::hopSize() const {
    return _state ? static_cast<int>(_state->hopSize) : 0;
}

void SpectralFluxOnsets::Add(std::span<const float> hop) {
    if (!_state) {
        return;
    }
    State& s = *_state;
    fvec_t& in = *s.hop;
    std::fill(in.data, in.data + in.length, 0.0f);
    std::copy_n(hop.begin(), std::min<size_t>(hop.size(), in.length), in.data);
    s.aubio->aubio_pvoc_do(s.pvoc.get(), &in, s.spectrum.get());
    std::vector<double>& now = s.frames[static_cast<size_t>(s.frame % (Lag + 1))];
    for (size_t b = 0; b < s.bands.size(); ++b) {
        now[b] = std::log10(1.0 + Compression * BandSum(s.bands[b], s.spectrum->norm));
    }
    const std::vector<double>& before = s.frames[static_cast<size_t>((s.frame + 1) % (Lag + 1))];
    const bool started = s.frame >= Lag;
    s.low.push_back(started ? Flux(now, before, 0, s.split) : 0.0);
    s.high.push_back(started ? Flux(now, before, s.split, s.bands.size()) : 0.0);
    s.aubio->aubio_specdesc_do(s.hfc.get(), s.spectrum.get(), s.hfcOut.get());
    s.highFrequency.push_back(s.hfcOut->data[0]);
    s.silent.push_back(LevelDb(in) < s.settings.silenceDb);
    ++s.frame;
}

std::vector<FluxOnset> SpectralFluxOnsets::Onsets() const {
    std::vector<FluxOnset> onsets;
    if (!_state) {
        return onsets;
    }
    const State& s = *_state;
    std::vector<double> low = s.low;
    std::vector<double> high = s.high;
    std::vector<double> highFrequency = s.highFrequency;
    Normalise(low);
    Normalise(high);
    Normalise(highFrequency);
    std::vector<double> f(low.size());
    for (size_t t = 0; t < low.size(); ++t) {
        f[t] = FluxWeight * (low[t] + high[t]) + HfcWeight * highFrequency[t];
    }
    const double hop = static_cast<double>(s.hopSize) / s.rate;
    const int halfWidth = Frames(PeakHalfWidthSeconds, hop);
    const int gap = Frames(s.settings.minimumGapMs / 1000.0, hop);
    // Frame t ends at its hop's last sample, so its window is centred half a window minus
    // a hop before the frame's time.
    const double delay = WindowSize / 2.0 / s.rate - hop;
    int last = -gap - 1;
    for (int t = 1; t < static_cast<int>(f.size()); ++t) {
        const double value = f[t];
        if (s.silent[t] || t - last <= gap || value < s.settings.threshold ||
            !IsLocalMaximum(f, t, halfWidth)) {
            continue;
        }
        const double time = (t + SubFrameOffset(f, t)) * hop - delay;
        onsets.push_back({std::max(0.0, time), static_cast<float>(value)});
        last = t;
    }
    return onsets;
}

std::vector<FluxOnset> SpectralFluxOnsets::Detect(const AudioClip& clip,
                                                  const FluxOnsetSettings& settings) {
    SpectralFluxOnsets detector(clip.frequency(), settings);
    if (detector.hopSize() == 0) {
        return {};
    }
    AudioClipReader reader(clip);
    std::vector<float> hop(static_cast<size_t>(detector.hopSize()));
    for (int64_t first = 0; first < clip.samples(); first += detector.hopSize()) {
        reader.ReadMono(first, hop);
        detector.Add(hop);
    }
    return detector.Onsets();
}

}  // namespace orbitune
