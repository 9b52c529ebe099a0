// House-ad video: decoding a bundled 540x960 promo and uploading every picture into a GL
// texture, as the video player and the interface renderer do. The counters give pictures
// per second and that rate over the video's own 30 fps; run on two cores with
//   LP_NUM_THREADS=2 taskset -c 0,1 build/release/orbitune_bench --benchmark_filter=Video

#include "platform/Texture.h"
#include "platform/media/VideoDecoder.h"
#include "platform/render/OffscreenGlContext.h"
#include "platform/render/TextureCache.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace orbitune {
namespace {

// Both benchmarks go through DecodeAndCount, which opens a decoder over bytes already in memory
// and pulls pictures until none is left, once per iteration. Only the upload variant makes a GL
// context and a cache and passes each picture through them, so the gap between the two rates is
// the cost of the upload.
const std::string kVideo =
    std::string(ORBITUNE_SOURCE_DIR) + "/assets/content/house-ads/videos/skyline-hop.mp4";

std::shared_ptr<const std::vector<std::uint8_t>> VideoBytes() {
    std::ifstream file(kVideo, std::ios::binary);
    return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(file),
                                                             std::istreambuf_iterator<char>());
}

// Linux gives ru_maxrss in kilobytes. It is the peak of the whole process so far, so a later
// benchmark never shows less than an earlier one.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void DecodeAndCount(benchmark::State& state, bool upload) {
    // The 0 keeps a value already set in the shell. Mesa's software renderer reads the variable as
    // it starts, so this comes before the context is made.
    setenv("LP_NUM_THREADS", "2", 0);
    std::string error;
    std::unique_ptr<OffscreenGlContext> gl;
    std::unique_ptr<TextureCache> cache;
    if (upload) {
        gl = OffscreenGlContext::Create(error);
        if (!gl || !gl->MakeCurrent()) {
            state.SkipWithError(("no GL context: " + error).c_str());
            return;
        }
        cache = std::make_unique<TextureCache>();
    }
    // Read once, outside the loop, to keep the disk out of the timing.
    auto bytes = VideoBytes();
    std::int64_t frames = 0;
    double rate = 30.0;
    for (auto _ : state) {
        auto decoder = VideoDecoder::Open(bytes, kVideo, error);
        if (!decoder) {
            state.SkipWithError(error.c_str());
            return;
        }
        rate = decoder->info().frameRate;
        VideoFrame frame;
        std::shared_ptr<Texture> texture;
        while (decoder->NextFrame(frame, error)) {
            if (!texture) {
                texture = std::make_shared<Texture>(decoder->info().width, decoder->info().height,
                                                    frame.rgba);
            } else {
                texture->SwapPixels(frame.rgba);
            }
            if (cache) {
                benchmark::DoNotOptimize(cache->Get(texture));
            }
            ++frames;
        }
        if (cache) {
            // GL may queue uploads; waiting here charges them to this iteration.
            glFinish();
        }
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // For example, 900 pictures in 10 s at 30 fps give 90 for fps and 900 / 30 / 10 = 3 here.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / rate, benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_VideoDecode540x960(benchmark::State& state) {
    DecodeAndCount(state, false);
}
void BM_VideoDecodeAndUpload540x960(benchmark::State& state) {
    DecodeAndCount(state, true);
}
// Rates use wall time, since the main thread's processor time would leave out work done on other
// threads.
BENCHMARK(BM_VideoDecode540x960)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoDecodeAndUpload540x960)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orbitune
