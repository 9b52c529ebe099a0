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
        // Hits and tones add up and may pass full scale, so the clamp comes before the cast: it
        // keeps the product within ±32767, which int16_t can hold. A sample of 0.5 becomes
        // lround(16383.5) = 16384.
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        pcm.push_back(s);
        pcm.push_back(s);
    }
    return AudioClip("synthetic", Rate, 2, std::move(pcm));
}

// A drum-like hit: a falling sine with a short noise click, faded out over its last 30 ms
// (a hard cut would be a click of its own).
void AddHit(std::vector<double>& signal, double at, double hz, double gain, uint32_t& noise) {
    const auto first = static_cast<size_t>(at * Rate);
    const double length = 0.25;
    // A hit lasts 0.25 * 44100 = 11025 samples but stops where the signal ends: one at 3.27 s in a
    // 3.3 s clip gets only its first 0.03 s, about 1323 samples.
    for (size_t i = 0; i < static_cast<size_t>(length * Rate) && first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The state belongs
        // to the caller, so successive hits get different noise while a fixed seed repeats the
        // same signal in every run.
        noise = noise * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 lie in [0, 1) and are then stretched to [-1, 1).
        const double white = static_cast<double>(noise >> 8) / (1u << 24) * 2.0 - 1.0;
        // After 0.25 s the sine has only fallen to exp(-0.25 / 0.08), about 4 % of its start,
        // hence the fade: it stays 1 up to t = 0.22 and then runs down in a line, 0.5 at t =
        // 0.235.
        const double fade = std::min(1.0, (length - t) / 0.03);
        signal[first + i] +=
            fade * gain *
            (std::sin(2.0 * Pi * hz * t) * std::exp(-t / 0.08) + 0.3 * white * std::exp(-t / 0.01));
    }
}

// A held tone with a slow vibrato, from `from` to the end, reaching its level in `rise`
// seconds.
void AddVibratoTone(std::vector<double>& signal, double from, double hz, double gain, double rise) {
    // The phase is summed sample by sample because the frequency keeps changing: computing the
    // sine from f * t afresh would make the waveform jump and add flux that is no onset.
    double phase = 0.0;
    for (size_t i = static_cast<size_t>(from * Rate); i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        // The pitch swings 0.2 semitone either way, 5.5 times a second; for 440 Hz that is about
        // 435 to 445 Hz.
        const double f = hz * std::pow(2.0, 0.2 / 12.0 * std::sin(2.0 * Pi * 5.5 * t));
        phase += 2.0 * Pi * f / Rate;
        signal[i] += gain * std::sin(phase) * std::min(1.0, (t - from) / rise);
    }
}

// make mixes into a signal that is already sized and silent; onsets serves both as the times to
// match and as the exact number of detections allowed.
struct Case {
    const char* name;
    std::function<void(std::vector<double>&)> make;
    std::vector<double> onsets;
};

std::vector<double> Times(const std::vector<FluxOnset>& found) {
    std::vector<double> times;
    for (const FluxOnset& onset : found) {
        times.push_back(onset.time);
    }
    return times;
}

TEST(SpectralFluxOnsetsTest, FindsEachOnsetOnceWithin15Milliseconds) {
    // The closest pair, 2.61 and 2.75, is 0.14 s apart, so the second hit lands on the tail of the
    // first. The distance is still far above the 15 ms tolerance, so one detection cannot stand
    // for two hits.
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
        {"hits over a pad fading in, with vibrato: the pad's start is an onset too",
         [&](std::vector<double>& s) {
             uint32_t noise = 7;
             AddVibratoTone(s, 0.0, 523.25, 0.15, 0.4);
             for (size_t i = 0; i < hits.size(); ++i) {
                 AddHit(s, hits[i], i % 2 ? 180.0 : 60.0, 0.5, noise);
             }
         },
         {0.0, 0.5, 0.93, 1.31, 1.52, 2.07, 2.61, 2.75, 3.4}},
        {"a hit 26 dB softer than the loud ones around it",
         [&](std::vector<double>& s) {
             uint32_t noise = 9;
             for (size_t i = 0; i < hits.size(); ++i) {
                 // Index 4 is the hit at 2.07 s: 0.025 against 0.5 is a factor of 20, and 20 *
                 // log10(20) is 26 dB.
                 AddHit(s, hits[i], i % 2 ? 180.0 : 60.0, i == 4 ? 0.025 : 0.5, noise);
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
        const std::vector<double> times =
            Times(SpectralFluxOnsets::Detect(StereoClip(signal), FluxOnsetSettings{}));
        std::string list;
        for (double t : times) {
            list += std::to_string(t) + " ";
        }
        // Both counts are needed: matched falls short when an onset is missed, while detected is
        // too high when one is reported twice or where nothing starts.
        const OnsetScore score = OnsetAnalyzer::Score(times, c.onsets, 0.015);
        EXPECT_EQ(score.matched, static_cast<int>(c.onsets.size())) << "found " << list;
        EXPECT_EQ(score.detected, static_cast<int>(c.onsets.size())) << "found " << list;
    }
}

TEST(SpectralFluxOnsetsTest, OnsetsCloserThanTheGapAreOne) {
    std::vector<double> signal(static_cast<size_t>(2.0 * Rate), 0.0);
    uint32_t noise = 3;
    AddHit(signal, 0.5, 60.0, 0.5, noise);
    // This is 30 ms after the first hit, inside the 60 ms gap set below; the third follows 670 ms
    // later and must stay separate.
    AddHit(signal, 0.53, 180.0, 0.5, noise);
    AddHit(signal, 1.2, 60.0, 0.5, noise);
    FluxOnsetSettings settings;
    settings.minimumGapMs = 60.0f;
    const std::vector<FluxOnset> found = SpectralFluxOnsets::Detect(StereoClip(signal), settings);
    ASSERT_EQ(found.size(), 2u);
    // The second hit is 30 ms away, so this tolerance also proves that the merged onset carries
    // the first hit's time.
    EXPECT_NEAR(found[0].time, 0.5, 0.015);
    EXPECT_NEAR(found[1].time, 1.2, 0.015);
}

// The compression follows the song's own level: a master 40 dB quieter has the same onsets.
TEST(SpectralFluxOnsetsTest, AQuietMasterHasTheOnsetsOfALoudOne) {
    std::vector<double> loud(static_cast<size_t>(4.0 * Rate), 0.0);
    uint32_t noise = 11;
    AddVibratoTone(loud, 0.3, 392.0, 0.1, 0.02);
    for (double at : {0.8, 1.1, 1.45, 2.0, 2.3, 2.95, 3.5}) {
        AddHit(loud, at, at > 2.0 ? 160.0 : 70.0, 0.6, noise);
    }
    std::vector<double> quiet = loud;
    for (double& v : quiet) {
        // Scaling the finished mix keeps the waveform the same apart from rounding to 16 bits: the
        // tone's peak of 0.1 becomes 0.001, only about 33 steps of 32767. That is why the times
        // are compared within 5 ms and not exactly.
        v *= 0.01;
    }
    const std::vector<double> fromLoud =
        Times(SpectralFluxOnsets::Detect(StereoClip(loud), FluxOnsetSettings{}));
    const std::vector<double> fromQuiet =
        Times(SpectralFluxOnsets::Detect(StereoClip(quiet), FluxOnsetSettings{}));
    std::string list;
    for (double t : fromLoud) {
        list += std::to_string(t) + " ";
    }
    // Seven hits and the start of the tone. Both size checks are ASSERTs because the loop below
    // indexes the two lists together.
    ASSERT_EQ(fromLoud.size(), 8u) << list;
    ASSERT_EQ(fromQuiet.size(), fromLoud.size());
    for (size_t i = 0; i < fromLoud.size(); ++i) {
        EXPECT_NEAR(fromQuiet[i], fromLoud[i], 0.005);
    }
}

// The analysis reads a compressed clip once, on the band flux's own hops: it finds what
// the detector finds alone, and the loudness and beats of the clip decoded in memory.
TEST(SpectralFluxOnsetsTest, TheAnalysisOfACompressedClipFindsWhatTheDetectorFindsAlone) {
    // 3.3 s, so the hops do not divide the clip evenly.
    std::vector<double> signal(static_cast<size_t>(3.3 * Rate), 0.0);
    uint32_t noise = 5;
    AddVibratoTone(signal, 0.0, 330.0, 0.1, 0.3);
    // The last hit peaks in the last hops.
    for (double at : {0.2, 0.61, 0.9, 1.45, 1.8, 2.33, 2.9, 3.27}) {
        AddHit(signal, at, at > 1.5 ? 180.0 : 60.0, 0.5, noise);
    }
    const AudioClip pcm = StereoClip(signal);
    const std::vector<int16_t> samples(pcm.data().begin(), pcm.data().end());
    // Both clips come from the same encoded bytes, so the losses of the codec are shared and the
    // results can be compared exactly.
    const std::vector<uint8_t> mp3 = test::EncodeMp3(samples);
    const DecodeResult decoded = AudioDecoder::DecodeMp3(mp3, "hits.mp3");
    const DecodeResult compressed =
        AudioDecoder::DecodeMp3(mp3, "hits.mp3", {}, ClipStorage::Compressed);
    ASSERT_TRUE(decoded.ok() && compressed.ok()) << decoded.error << compressed.error;
    // Without this the test could pass by comparing two clips that were both decoded in memory.
    ASSERT_TRUE(compressed.clip->compressed());

    std::vector<double> alone;
    std::vector<float> aloneStrength;
    for (const FluxOnset& onset : SpectralFluxOnsets::Detect(*decoded.clip, {})) {
        alone.push_back(onset.time);
        aloneStrength.push_back(onset.strength);
    }
    // At least one per hit; the tone fading in may add its own. This also keeps the equality
    // checks below from passing on two empty lists.
    ASSERT_GE(alone.size(), 8u);

    OnsetOptions options;
    options.method = BandFluxMethod;
    // Detect ran with the default settings, so the analysis needs the same threshold for its
    // onsets to be equal.
    options.threshold = FluxOnsetSettings{}.threshold;
    std::string error;
    const AudioAnalysis shared = OnsetAnalyzer::Analyze(*compressed.clip, options, error);
    ASSERT_TRUE(error.empty()) << error;
    const AudioAnalysis inMemory = OnsetAnalyzer::Analyze(*decoded.clip, options, error);
    EXPECT_EQ(shared.onsets, alone);
    EXPECT_EQ(shared.onsetStrength, aloneStrength);
    EXPECT_EQ(shared.energy, inMemory.energy);
    EXPECT_EQ(shared.beats, inMemory.beats);
    EXPECT_EQ(shared.bpm, inMemory.bpm);
    const int hop = static_cast<int>(std::lround(Rate * SpectralFluxOnsets::HopSeconds));
    EXPECT_DOUBLE_EQ(shared.hopSeconds, static_cast<double>(hop) / Rate);
    // Rounds up so that a last partial hop counts: with a hop of 441, 1000 samples would give
    // (1000 + 440) / 441 = 3.
    const int64_t hops = (decoded.clip->samples() + hop - 1) / hop;
    EXPECT_EQ(static_cast<int64_t>(shared.energy.size()), hops) << "one loudness a hop";
}

}  // namespace
