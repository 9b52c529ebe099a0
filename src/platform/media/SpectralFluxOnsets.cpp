#include "platform/media/SpectralFluxOnsets.h"

#include "platform/AudioClip.h"
#include "platform/AudioClipReader.h"
#include "platform/media/internal/AubioHandles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace orbitune {

namespace {

constexpr double LowestHz = 30.0;
constexpr double BandsPerOctave = 24.0;
// log10(1 + Compression * magnitude / reference): bands this far below their reference
// still count almost in full.
constexpr double Compression = 3.0;
// A band's reference follows its own level, but never drops below this share of the whole
// spectrum's, so a band that holds only noise is not blown up.
constexpr double BandReferenceShare = 0.1;
// Nor below some twenty times the noise of 16-bit samples in a band (about 2.4e-4 for this
// window): the rounding noise of a very quiet passage has no onsets.
constexpr double NoiseFloor = 5e-3;
// The references fall back this slowly after the music gets quieter (and rise at once).
constexpr double ReferenceSeconds = 3.0;
constexpr int Lag = 1;  // frames between the two spectra compared
constexpr double PeakBeforeSeconds = 0.03;
constexpr double PeakAfterSeconds = 0.03;
constexpr double MeanBeforeSeconds = 0.1;
constexpr double MeanAfterSeconds = 0.07;

// A triangular band over FFT bins: rising from `low` to `centre`, falling to `high`, its
// weights summing to 1.
struct Band {
    int low = 0;
    int centre = 0;
    int high = 0;
    std::vector<float> weights;  // for bins low..high
};

std::vector<Band> LogBands(int rate, int window, double lowestHz, double highestHz,
                           double perOctave) {
    const double top = std::min(highestHz, rate * 0.475);
    std::vector<int> edges;
    for (double hz = lowestHz; hz <= top; hz *= std::pow(2.0, 1.0 / perOctave)) {
        const int bin = static_cast<int>(std::lround(hz * window / rate));
        // Low bands narrower than a bin are one band.
        if (edges.empty() || bin > edges.back()) {
            edges.push_back(bin);
        }
    }
    std::vector<Band> bands;
    for (size_t i = 0; i + 2 < edges.size(); ++i) {
        Band band{edges[i], edges[i + 1], edges[i + 2], {}};
        double sum = 0.0;
        for (int k = band.low; k <= band.high; ++k) {
            double w = k <= band.centre
                           ? (band.centre == band.low
                                  ? 1.0
                                  : static_cast<double>(k - band.low) / (band.centre - band.low))
                           : static_cast<double>(band.high - k) / (band.high - band.centre);
            band.weights.push_back(static_cast<float>(w));
            sum += w;
        }
        for (float& w : band.weights) {
            w = static_cast<float>(w / std::max(sum, 1e-9));
        }
        bands.push_back(std::move(band));
    }
    return bands;
}

int Frames(double seconds, double hopSeconds) {
    return std::max(0, static_cast<int>(std::lround(seconds / hopSeconds)));
}

// Where between frames t - 1 and t + 1 the peak of a parabola through them lies.
double SubFrameOffset(const std::vector<float>& f, int t) {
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
    int window = 0;
    int hopSize = 0;
    double refDecay = 0.0;
    std::vector<Band> bands;
    AubioFft fft;
    AubioFvec frame;             // the windowed samples
    AubioFvec complex;           // the FFT's real and imaginary parts
    std::vector<float> samples;  // the last `window` samples, oldest first
    std::vector<float> hann;
    std::vector<float> magnitude;
    // The last lag + 1 frames' raw band magnitudes, the newest at frame % (lag + 1).
    std::vector<std::vector<float>> raw;
    std::vector<double> bandRef;  // each band's slowly followed level
    double level = 0.0;           // the whole spectrum's slowly followed level
    int64_t frameCount = 0;
    std::vector<float> function;  // the detection function, one value a hop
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
    auto s = std::make_unique<State>();
    s->aubio = aubio;
    s->settings = settings;
    s->rate = frequency;
    s->window = WindowSize;
    s->hopSize = std::max(1, static_cast<int>(std::lround(frequency * HopSeconds)));
    s->refDecay = std::exp(-HopSeconds / ReferenceSeconds);
    s->bands = LogBands(frequency, s->window, LowestHz, settings.highestHz, BandsPerOctave);
    s->fft.reset(aubio->new_aubio_fft(static_cast<uint_t>(s->window)));
    s->frame.reset(aubio->new_fvec(static_cast<uint_t>(s->window)));
    s->complex.reset(aubio->new_fvec(static_cast<uint_t>(s->window)));
    if (!s->fft || !s->frame || !s->complex || s->bands.empty()) {
        return;
    }
    s->samples.assign(static_cast<size_t>(s->window), 0.0f);
    s->hann.resize(static_cast<size_t>(s->window));
    for (int i = 0; i < s->window; ++i) {
        s->hann[static_cast<size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / s->window));
    }
    s->magnitude.assign(static_cast<size_t>(s->window / 2 + 1), 0.0f);
    s->raw.assign(static_cast<size_t>(Lag + 1), std::vector<float>(s->bands.size(), 0.0f));
    s->bandRef.assign(s->bands.size(), 0.0);
    _state = std::move(s);
}

SpectralFluxOnsets::~SpectralFluxOnsets() = default;

int SpectralFluxOnsets::hopSize() const {
    return _state ? _state->hopSize : 0;
}

void SpectralFluxOnsets::Add(std::span<const float> hop) {
    if (!_state) {
        return;
    }
    State& s = *_state;
    const auto n = static_cast<size_t>(s.hopSize);
    std::move(s.samples.begin() + static_cast<std::ptrdiff_t>(n), s.samples.end(),
              s.samples.begin());
    for (size_t i = 0; i < n; ++i) {
        s.samples[s.samples.size() - n + i] = i < hop.size() ? hop[i] : 0.0f;
    }
    for (size_t i = 0; i < s.samples.size(); ++i) {
        s.frame->data[i] = s.samples[i] * s.hann[i];
    }
    // Magnitudes only: the phase is never used.
    s.aubio->aubio_fft_do_complex(s.fft.get(), s.frame.get(), s.complex.get());
    const smpl_t* c = s.complex->data;
    const auto w = static_cast<size_t>(s.window);
    s.magnitude[0] = std::fabs(c[0]);
    for (size_t k = 1; k < w / 2; ++k) {
        s.magnitude[k] = std::sqrt(c[k] * c[k] + c[w - k] * c[w - k]);
    }
    s.magnitude[w / 2] = std::fabs(c[w / 2]);

    std::vector<float>& now = s.raw[static_cast<size_t>(s.frameCount % (Lag + 1))];
    double mean = 0.0;
    for (size_t b = 0; b < s.bands.size(); ++b) {
        const Band& band = s.bands[b];
        double sum = 0.0;
        for (int k = band.low; k <= band.high; ++k) {
            sum += band.weights[static_cast<size_t>(k - band.low)] *
                   s.magnitude[static_cast<size_t>(k)];
        }
        now[b] = static_cast<float>(sum);
        mean += sum;
    }
    mean /= static_cast<double>(s.bands.size());
    // The compression follows the song's own level, so a quiet master is read as a loud one.
    s.level = std::max(mean, s.level * s.refDecay + mean * (1.0 - s.refDecay));
    if (s.frameCount == 0 || s.level <= 0.0) {
        s.level = mean;
    }
    const double floor = std::max(s.level, 1e-12);
    const std::vector<float>& before = s.raw[static_cast<size_t>((s.frameCount + 1) % (Lag + 1))];
    double flux = 0.0;
    const size_t count = s.bands.size();
    for (size_t b = 0; b < count; ++b) {
        s.bandRef[b] =
            std::max<double>(now[b], s.bandRef[b] * s.refDecay + now[b] * (1.0 - s.refDecay));
        const double scale =
            Compression / std::max({s.bandRef[b], BandReferenceShare * floor, NoiseFloor});
        double previous = before[b];
        if (b > 0) {
            previous = std::max<double>(previous, before[b - 1]);
        }
        if (b + 1 < count) {
            previous = std::max<double>(previous, before[b + 1]);
        }
        const double rise = std::log10(1.0 + scale * now[b]) - std::log10(1.0 + scale * previous);
        flux += std::max(0.0, rise);
    }
    s.function.push_back(s.frameCount >= Lag ? static_cast<float>(flux) : 0.0f);
    ++s.frameCount;
}

std::vector<FluxOnset> SpectralFluxOnsets::Onsets() const {
    std::vector<FluxOnset> onsets;
    if (!_state) {
        return onsets;
    }
    const State& s = *_state;
    const std::vector<float>& f = s.function;
    const double hop = static_cast<double>(s.hopSize) / s.rate;
    const int preMax = Frames(PeakBeforeSeconds, hop);
    const int postMax = Frames(PeakAfterSeconds, hop);
    const int preAvg = Frames(MeanBeforeSeconds, hop);
    const int postAvg = Frames(MeanAfterSeconds, hop);
    const int gap = Frames(s.settings.minimumGapMs / 1000.0, hop);
    const double delay = delaySeconds();
    const int n = static_cast<int>(f.size());
    int last = -gap - 1;
    for (int t = 1; t < n; ++t) {
        const float value = f[t];
        if (value <= 0.0f || t - last < gap) {
            continue;
        }
        bool peak = true;
        for (int k = std::max(0, t - preMax); k <= std::min(n - 1, t + postMax) && peak; ++k) {
            peak = f[k] <= value;
        }
        if (!peak) {
            continue;
        }
        double sum = 0.0;
        const int from = std::max(0, t - preAvg);
        const int to = std::min(n - 1, t + postAvg);
        for (int k = from; k <= to; ++k) {
            sum += f[k];
        }
        const double mean = sum / (to - from + 1);
        if (value < mean + s.settings.threshold) {
            continue;
        }
        const double time = (t + SubFrameOffset(f, t)) * hop - delay;
        onsets.push_back({std::max(0.0, time), value});
        last = t;
    }
    return onsets;
}

const std::vector<float>& SpectralFluxOnsets::function() const {
    static const std::vector<float> none;
    return _state ? _state->function : none;
}

double SpectralFluxOnsets::delaySeconds() const {
    // Frame t ends at its hop's last sample; its window is centred half a window before.
    return _state ? (_state->window / 2.0 - _state->hopSize) / _state->rate : 0.0;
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
