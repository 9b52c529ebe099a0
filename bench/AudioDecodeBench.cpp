/*
 * Times two media paths: decoding a whole MP3 held in memory, and taking one spectrum of a block
 * of samples. The song is synthesised and encoded before the timed loop, so only the decoder's
 * work is counted, and the noise seed is fixed, so repeated runs decode the same input. The
 * spectrum benchmark analyses one unchanging sine block and reuses its output buffer.
 */
#include "platform/media/AudioDecoder.h"
#include "platform/media/SpectrumAnalyzer.h"
#include "support/Mp3TestEncoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace orbitune;
using namespace orbitune::test;

namespace {

constexpr int Rate = 44100;

// Something with the spread of a real song: changing chords, a kick on every beat
// and noisy hi-hats on the off-beats, so the encoder spends its bits as on music.
std::vector<int16_t> MakeMusic(double seconds) {
    const auto frames = static_cast<int64_t>(seconds * Rate);
    const double chords[4][3] = {
        {220.0, 277.2, 329.6}, {196.0, 246.9, 293.7}, {174.6, 220.0, 261.6}, {196.0, 246.9, 311.1}};
    std::mt19937 random(42);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<int16_t> pcm(static_cast<size_t>(frames * 2));
    for (int64_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / Rate;
        // Each chord holds for two seconds and the four repeat every eight: at t = 5.0 the
        // quotient 2.5 truncates to 2, the third row.
        const double* chord = chords[static_cast<int>(t / 2.0) % 4];
        double pad = 0.0;
        for (int n = 0; n < 3; ++n) {
            pad += std::sin(2.0 * std::numbers::pi * chord[n] * t);
        }
        double beat = std::fmod(t, 0.5);
        double kick = std::exp(-beat * 30.0) * std::sin(2.0 * std::numbers::pi * 55.0 * beat);
        // The quarter-second shift puts the hat midway between kicks: at t = 0.25 the sum is 0.5,
        // fmod gives 0 and the hiss starts at full strength.
        double hat = std::fmod(t + 0.25, 0.5);
        double hiss = std::exp(-hat * 80.0) * noise(random);
        // Kick and hiss peak a quarter second apart, so the sum stays under 1.0 and fits 16 bits
        // below: at most about 0.45 + 0.5 near a kick and 0.45 + 0.2 near a hat. Raising a gain
        // has to keep that margin.
        double left = 0.15 * pad + 0.5 * kick + 0.2 * hiss;
        double right = 0.15 * pad + 0.5 * kick - 0.2 * hiss;
        pcm[static_cast<size_t>(2 * i)] = static_cast<int16_t>(std::lround(left * 32767.0));
        pcm[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(std::lround(right * 32767.0));
    }
    return pcm;
}

// Decoding a downloaded song; "x_realtime" is seconds of audio decoded per second.
void BM_DecodeMp3(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    Mp3EncodeOptions options;
    options.bitrateKbps = static_cast<int>(state.range(1));
    const std::vector<uint8_t> mp3 = EncodeMp3(MakeMusic(seconds), options);
    for (auto _ : state) {
        DecodeResult result = AudioDecoder::DecodeMp3(mp3, "music.mp3");
        if (!result.ok()) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.clip->data().data());
    }
    // The rate divides total audio seconds by measured time: ten decodes of a 60 s song in 2 s
    // give 300.
    state.counters["x_realtime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Counts the compressed bytes read, not the PCM produced.
    state.SetBytesProcessed(static_cast<int64_t>(mp3.size()) * state.iterations());
}
BENCHMARK(BM_DecodeMp3)
    ->Args({60, 128})
    ->Args({180, 128})
    ->Args({180, 320})
    ->Unit(benchmark::kMillisecond);

// One spectrum read of the beat detector (done once per frame at most).
void BM_SpectrumBlackmanHarris(benchmark::State& state) {
    const int bins = static_cast<int>(state.range(0));
    SpectrumAnalyzer analyzer(bins);
    // The input length comes from the analyzer, while the output below is sized by the bin count.
    std::vector<float> samples(static_cast<size_t>(analyzer.blockSize()));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    }
    std::vector<float> spectrum(static_cast<size_t>(bins));
    for (auto _ : state) {
        analyzer.Analyze(samples, FFTWindow::BlackmanHarris, spectrum);
        benchmark::DoNotOptimize(spectrum.data());
    }
}
BENCHMARK(BM_SpectrumBlackmanHarris)->Arg(1024)->Arg(8192)->Unit(benchmark::kMicrosecond);

}  // namespace
