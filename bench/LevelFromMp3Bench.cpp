/*
 * Times making a level from up to five minutes of music, starting at the MP3 bytes. The input is
 * prepared once, by decoding bundled songs, joining their samples and encoding the result, and
 * every iteration then shares it.
 */
#include "data/MusicLevelDesigner.h"
#include "platform/AudioClip.h"
#include "platform/media/AudioDecoder.h"
#include "support/Mp3TestEncoder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace orbitune;

namespace {

// Five minutes of real music: the bundled songs one after another, encoded as one MP3.
const std::vector<uint8_t>& FiveMinuteMp3() {
    static const std::vector<uint8_t> mp3 = [] {
        const std::filesystem::path songs =
            std::filesystem::path(ORBITUNE_SOURCE_DIR) / "assets" / "content" / "songs";
        std::vector<int16_t> pcm;
        // Counts interleaved samples, not frames: 300 s x 44100 x 2 channels = 26,460,000.
        const size_t wanted = 300 * 44100 * 2;
        for (const char* song : {"glass-horizon", "ring-runner", "pixel-comet"}) {
            DecodeResult decoded =
                AudioDecoder::LoadMp3File((songs / (std::string(song) + ".mp3")).string());
            // A song that fails to load is left out, which shortens the joined audio.
            if (decoded.ok()) {
                const auto data = decoded.clip->data();
                pcm.insert(pcm.end(), data.begin(), data.end());
            }
        }
        // Taking the smaller size means this only trims; resizing straight to the wanted length
        // would pad a short join with silence.
        pcm.resize(std::min(pcm.size(), wanted));
        return test::EncodeMp3(pcm);
    }();
    return mp3;
}

void BM_LevelFromFiveMinuteMp3(benchmark::State& state) {
    // Fetched ahead of the loop because the first call does all the decoding and encoding, which
    // must stay out of the timing.
    const std::vector<uint8_t>& mp3 = FiveMinuteMp3();
    MusicLevelOptions options;
    options.name = "long";
    double decode = 0.0;
    double analyse = 0.0;
    for (auto _ : state) {
        MusicLevelResult made = MusicLevelDesigner::FromMp3(mp3, "long.mp3", options);
        if (!made) {
            state.SkipWithError(made.error.c_str());
            return;
        }
        // Overwritten on each pass, so the counters show the last iteration's stages, not an
        // average.
        decode = made.decodeSeconds;
        analyse = made.analyseSeconds;
        benchmark::DoNotOptimize(made.level->allDiskData.size());
    }
    state.counters["decode_s"] = decode;
    state.counters["analysis_s"] = analyse;
    state.counters["audio_s"] = 300;
}
BENCHMARK(BM_LevelFromFiveMinuteMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
