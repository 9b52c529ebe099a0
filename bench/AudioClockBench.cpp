// Jitter of the song clock on the real SDL audio output (dummy driver unless
// SDL_AUDIODRIVER says otherwise): during steady playback the clock is read every
// millisecond, a straight line is fitted to it over wall time, and the largest distance
// from that line is reported, for the smoothed clock the game reads and for the raw
// position of the last callback (what the device alone would say).
#include "platform/AudioClip.h"
#include "platform/sdl/SdlAudioDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace orbitune;

namespace {

struct Sample {
    double wall;
    double smooth;
    double raw;
};

// Largest distance, in seconds, of y from its least-squares line over x.
double MaxDeviationFromLine(const std::vector<Sample>& samples, double Sample::*y) {
    const double n = static_cast<double>(samples.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample& s : samples) {
        sx += s.wall;
        sy += s.*y;
        sxx += s.wall * s.wall;
        sxy += s.wall * (s.*y);
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    double worst = 0.0;
    for (const Sample& s : samples) {
        worst = std::max(worst, std::fabs(s.*y - (intercept + slope * s.wall)));
    }
    return worst;
}

void BM_SongClockJitter(benchmark::State& state) {
    const int bufferFrames = static_cast<int>(state.range(0));
    std::string error;
    auto device = SdlAudioDevice::Open({"", 44100, bufferFrames}, error);
    if (!device) {
        state.SkipWithError(("no audio output: " + error).c_str());
        return;
    }
    std::vector<int16_t> silence(static_cast<size_t>(44100) * 30 * 2, 0);
    auto clip = std::make_shared<AudioClip>("silence", 44100, 2, std::move(silence));
    const AudioVoiceId voice = device->CreateVoice();
    device->SetClip(voice, clip);

    double smoothJitter = 0.0;
    double rawJitter = 0.0;
    for (auto _ : state) {
        device->Seek(voice, 0);
        device->Play(voice);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the loop lock on
        std::vector<Sample> samples;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            device->Advance(0.001);
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            samples.push_back({wall, device->PlaybackPosition(voice),
                               static_cast<double>(device->MixedFrame(voice)) / 44100.0});
        }
        device->Stop(voice);
        smoothJitter = MaxDeviationFromLine(samples, &Sample::smooth);
        rawJitter = MaxDeviationFromLine(samples, &Sample::raw);
    }
    state.counters["clock_max_dev_ms"] = smoothJitter * 1000.0;
    state.counters["raw_max_dev_ms"] = rawJitter * 1000.0;
    state.counters["buffer_ms"] = bufferFrames * 1000.0 / 44100.0;
}

}  // namespace

BENCHMARK(BM_SongClockJitter)
    ->Arg(512)
    ->Arg(1024)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
