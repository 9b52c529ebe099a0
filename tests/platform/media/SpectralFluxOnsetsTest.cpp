// The band-wise flux detector on synthetic clips whose onset times are known to the sample.

#include "platform/AudioClip.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/OnsetAnalyzer.h"
#include "platform/media/SpectralFluxOnsets.h"
#include "support/Mp3TestEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orbitune;

constexpr int Rate = 44100;
constexpr double Pi = 3.14159265358979323846;

// Mono signal written into a stereo clip (both channels alike).
AudioClip StereoClip(const std::vector<double>& mono) {
    std::vector<int16_t> pcm;
    pcm.reserve(mono.size() * 2);
    for (double v : mono) {
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        pcm.push_back(s);
        pcm.push_back(s);
    }
    return AudioClip("synthetic", Rate, 2, std::move(pcm));
}

// A drum-like hit: a falling sine with a short noise click.
void AddHit(std::vector<double>& signal, double at, double hz, double gain, uint32_t& noise) {
    const auto first = static_cast<size_t>(at * Rate);
    for (size_t i = 0; i < static_cast<size_t>(0.25 * Rate) && first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / (1u << 24) * 2.0 - 1.0;
        signal[first + i] += gain * (std::sin(2.0 * Pi * hz * t) * std::exp(-t / 0.08) +
                                     0.3 * white * std::exp(-t / 0.01));
    }
}

// A held tone with a slow vibrato, from `from` to the end, reaching its level in `rise`
// seconds.
void AddVibratoTone(std::vector<double>& signal, double from, double hz, double gain, double rise) {
    double phase = 0.0;
    for (size_t i = static_cast<size_t>(from * Rate); i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = hz * std::pow(2.0, 0.2 / 12.0 * std::sin(2.0 * Pi * 5.5 * t));
        phase += 2.0 * Pi * f / Rate;
        signal[i] += gain * std::sin(phase) * std::min(1.0, (t - from) / rise);
    }
}

struct Case {
    const char* name;
    std::function<void(std::vector<double>&)> make;
    std::vector<double> onsets;
};

TEST(SpectralFluxOnsetsTest, FindsEachOnsetOnceWithinAFewMilliseconds) {
    const std::vector<double> hits = {0.5, 0.93, 1.31, 1.52, 2.07, 2.61, 2.75, 3.4};
    const std::vector<Case> cases = {
        {"hits alone",
         [&](std::vector<double>& s) {
             uint32_t noise = 1;
             for (size_t i = 0; i < hits.size(); ++i) {
                 AddHit(s, hits[i], i % 2 ? 180.0 : 60.0, 0.5, noise);
             }
         },
         hits},
        {"hits over a pad fading in, with vibrato",
         [&](std::vector<double>& s) {
             uint32_t noise = 7;
             AddVibratoTone(s, 0.0, 523.25, 0.15, 0.4);
             for (size_t i = 0; i < hits.size(); ++i) {
                 AddHit(s, hits[i], i % 2 ? 180.0 : 60.0, 0.5, noise);
             }
         },
         hits},
        {"a tone with vibrato has only its start",
         [](std::vector<double>& s) { AddVibratoTone(s, 0.6, 440.0, 0.3, 0.005); },
         {0.6}},
        {"silence has none", [](std::vector<double>&) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> signal(static_cast<size_t>(4.0 * Rate), 0.0);
        c.make(signal);
        const std::vector<FluxOnset> found =
            SpectralFluxOnsets::Detect(StereoClip(signal), FluxOnsetSettings{});
        std::vector<double> times;
        for (const FluxOnset& onset : found) {
            times.push_back(onset.time);
        }
        std::string list;
        for (double t : times) {
            list += std::to_string(t) + " ";
        }
        const OnsetScore score = OnsetAnalyzer::Score(times, c.onsets, 0.008);
        EXPECT_EQ(score.matched, static_cast<int>(c.onsets.size())) << "found " << list;
        EXPECT_EQ(score.detected, static_cast<int>(c.onsets.size())) << "found " << list;
    }
}

TEST(SpectralFluxOnsetsTest, OnsetsCloserThanTheGapAreOne) {
    std::vector<double> signal(static_cast<size_t>(2.0 * Rate), 0.0);
    uint32_t noise = 3;
    AddHit(signal, 0.5, 60.0, 0.5, noise);
    AddHit(signal, 0.53, 180.0, 0.5, noise);
    AddHit(signal, 1.2, 60.0, 0.5, noise);
    FluxOnsetSettings settings;
    settings.minimumGapMs = 60.0f;
    const std::vector<FluxOnset> found = SpectralFluxOnsets::Detect(StereoClip(signal), settings);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].time, 0.5, 0.008);
    EXPECT_NEAR(found[1].time, 1.2, 0.008);
}

// The band flux shares the analysis's read of the clip, each on its own hops; a
// compressed clip is then decoded once. What either finds must not move: the band flux
// as the detector finds it alone, the rest as on the clip decoded in memory.
TEST(SpectralFluxOnsetsTest, TheAnalysisSharingItsReadFindsWhatEachPassFindsAlone) {
    // 3.3 s, so neither pass's hops divide the clip evenly.
    std::vector<double> signal(static_cast<size_t>(3.3 * Rate), 0.0);
    uint32_t noise = 5;
    AddVibratoTone(signal, 0.0, 330.0, 0.1, 0.3);
    // The last hit peaks in the last hops.
    for (double at : {0.2, 0.61, 0.9, 1.45, 1.8, 2.33, 2.9, 3.27}) {
        AddHit(signal, at, at > 1.5 ? 180.0 : 60.0, 0.5, noise);
    }
    const AudioClip pcm = StereoClip(signal);
    const std::vector<int16_t> samples(pcm.data().begin(), pcm.data().end());
    const std::vector<uint8_t> mp3 = test::EncodeMp3(samples);
    const DecodeResult decoded = AudioDecoder::DecodeMp3(mp3, "hits.mp3");
    const DecodeResult compressed =
        AudioDecoder::DecodeMp3(mp3, "hits.mp3", {}, ClipStorage::Compressed);
    ASSERT_TRUE(decoded.ok() && compressed.ok()) << decoded.error << compressed.error;
    ASSERT_TRUE(compressed.clip->compressed());

    std::vector<double> alone;
    std::vector<float> aloneStrength;
    for (const FluxOnset& onset : SpectralFluxOnsets::Detect(*decoded.clip, {})) {
        alone.push_back(onset.time);
        aloneStrength.push_back(onset.strength);
    }
    ASSERT_GE(alone.size(), 6u);

    // The analysis's own hop shorter than, as long as, and longer than the band flux's.
    for (int hopSize : {256, 441, 1024}) {
        SCOPED_TRACE(hopSize);
        OnsetOptions options;
        options.method = BandFluxMethod;
        options.threshold = FluxOnsetSettings{}.threshold;
        options.hopSize = hopSize;
        options.windowSize = 4 * hopSize;
        std::string error;
        const AudioAnalysis shared = OnsetAnalyzer::Analyze(*compressed.clip, options, error);
        ASSERT_TRUE(error.empty()) << error;
        const AudioAnalysis inMemory = OnsetAnalyzer::Analyze(*decoded.clip, options, error);
        EXPECT_EQ(shared.onsets, alone);
        EXPECT_EQ(shared.onsetStrength, aloneStrength);
        EXPECT_EQ(shared.energy, inMemory.energy);
        EXPECT_EQ(shared.beats, inMemory.beats);
        EXPECT_EQ(shared.bpm, inMemory.bpm);
        const int64_t hops = (decoded.clip->samples() + hopSize - 1) / hopSize;
        EXPECT_EQ(static_cast<int64_t>(shared.energy.size()), hops) << "one loudness a hop";
    }
}

}  // namespace
