#include "BenchGame.h"

#include "content/CatalogueFile.h"
#include "gameplay/Disk.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "ui/ViewController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace orbitune;
using orbitune::bench::BenchGame;

namespace {

// The bundled song with the most disks per second.
int DensestSong() {
    const CatalogueLoadResult catalogue = CatalogueFile::Load(BenchGame::AssetsDir());
    double best = 0;
    int index = 0;
    for (size_t i = 0; i < catalogue.levels.size(); ++i) {
        const auto& disks = catalogue.levels[i].allDiskData;
        if (disks.empty()) {
            continue;
        }
        double density = disks.size() / std::max(1.0f, disks.back().timeStamp);
        if (density > best) {
            best = density;
            index = static_cast<int>(i);
        }
    }
    return index;
}

GameSceneOptions PoolOf(int poolSize) {
    GameSceneOptions options = BenchGame::WithoutHouseAds();
    if (poolSize > 0) {
        options.tune = [poolSize](SceneTuning& tuning) { tuning.poolSize = poolSize; };
    }
    return options;
}

int DisksInFlight(const BenchGame& game) {
    const auto& pool = game.scene->pool;
    return static_cast<int>(std::count_if(pool.begin(), pool.end(),
                                          [](Disk* d) { return d->gameObject().activeSelf(); }));
}

// Disks in flight at each frame of one run of the bot, from its start to its end.
std::vector<int> InFlightPerFrame(BenchGame& game) {
    std::vector<int> inFlight;
    game.StartRun();
    while (!game.RunOver()) {
        game.Frame();
        inFlight.push_back(DisksInFlight(game));
    }
    return inFlight;
}

// The first frame of the `length` frames with the most disks in flight.
int BusiestStretch(const std::vector<int>& inFlight, int length) {
    long long sum = 0;
    long long best = -1;
    int start = 0;
    for (size_t i = 0; i < inFlight.size(); ++i) {
        sum += inFlight[i];
        if (i >= static_cast<size_t>(length)) {
            sum -= inFlight[i - static_cast<size_t>(length)];
        }
        if (i + 1 >= static_cast<size_t>(length) && sum > best) {
            best = sum;
            start = static_cast<int>(i + 1) - length;
        }
    }
    return start;
}

// Ten seconds of the song.
constexpr int kStretchFrames = 600;

// Cost of one game frame (logic only, no drawing) in the busiest stretch of the densest
// level. A first run of the bot finds the ten seconds with the most disks in flight; each
// timed stretch is a new run played up to there (untimed), then its frames are timed.
// Headless runs are deterministic, so every stretch is the same frames. The time is the
// game's frame alone; the bot's look at the disks in flight before and after it is the
// harness's, counted apart (bot_us). The argument is the pool's size: the game's cost
// should follow the disks in flight, not the pool.
void BM_GameFrameDensestLevel(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    BenchGame game("gameplay", DensestSong(), PoolOf(static_cast<int>(state.range(0))));
    if (!game.WaitForPlayScreen()) {
        state.SkipWithError("the densest song did not load");
        return;
    }
    const std::vector<int> inFlight = InFlightPerFrame(game);
    if (inFlight.size() < static_cast<size_t>(kStretchFrames)) {
        state.SkipWithError("the densest song's run is shorter than the stretch");
        return;
    }
    const int start = BusiestStretch(inFlight, kStretchFrames);
    int frame = start + kStretchFrames;  // the first iteration starts a run
    long long timedInFlight = 0;
    double botSeconds = 0.0;
    for (auto _ : state) {
        if (frame >= start + kStretchFrames || game.RunOver()) {
            while (!game.RunOver()) {
                game.Frame();
            }
            game.scene->view->SwitchPanel(Screen::PlayScreen);
            game.StartRun();
            for (frame = 0; frame < start && !game.RunOver(); ++frame) {
                game.Frame();
            }
        }
        const auto before = Clock::now();
        game.bot->BeforeFrame();
        const auto frameStart = Clock::now();
        game.backend->RunFrame();
        const auto frameEnd = Clock::now();
        game.bot->AfterFrame();
        const auto after = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(frameEnd - frameStart).count());
        botSeconds +=
            std::chrono::duration<double>((frameStart - before) + (after - frameEnd)).count();
        timedInFlight += inFlight[static_cast<size_t>(frame)];
        ++frame;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["disks_in_flight"] = static_cast<double>(timedInFlight) / frames;
    state.counters["most_in_flight"] = *std::max_element(inFlight.begin(), inFlight.end());
    state.counters["stretch_start_s"] = start / 60.0;
    state.counters["pool"] = static_cast<double>(game.scene->pool.size());
    state.counters["bot_us"] = botSeconds * 1e6 / frames;
}
BENCHMARK(BM_GameFrameDensestLevel)
    ->Arg(240)
    ->Arg(700)
    ->Iterations(3 * kStretchFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A whole song played headless by the bot, from run start to the finish screen, for
// each bundled song: the play loop's speed against real time.
void BM_WholeSongHeadless(benchmark::State& state) {
    const auto song = static_cast<int>(state.range(0));
    BenchGame game("whole-song", song);
    if (!game.WaitForPlayScreen()) {
        state.SkipWithError("the song did not load");
        return;
    }
    double songSeconds = game.scene->song->clip()->length();
    for (auto _ : state) {
        game.StartRun();
        while (!game.RunOver()) {
            game.Frame();
        }
        state.PauseTiming();
        game.scene->view->SwitchPanel(Screen::PlayScreen);
        state.ResumeTiming();
    }
    state.counters["song_s"] = songSeconds;
    state.counters["x_real_time"] = benchmark::Counter(
        songSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeSongHeadless)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
