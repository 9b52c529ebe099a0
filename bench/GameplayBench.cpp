#include "BenchGame.h"

#include "content/CatalogueFile.h"
#include "gameplay/Disk.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "ui/ViewController.h"

#include <benchmark/benchmark.h>

#include <algorithm>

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

// Cost of one game frame (logic only, no drawing) in the busiest stretch of the densest
// level: the run is played until the most disks are in flight, then frames are timed. The
// argument is the pool's size: the cost should follow the disks in flight, not the pool.
void BM_GameFrameDensestLevel(benchmark::State& state) {
    BenchGame game("gameplay", DensestSong(), PoolOf(static_cast<int>(state.range(0))));
    if (!game.WaitForPlayScreen()) {
        state.SkipWithError("the densest song did not load");
        return;
    }
    game.StartRun();
    int mostInFlight = 0;
    for (int i = 0; i < 60 * 40 && !game.RunOver(); ++i) {
        game.Frame();
        mostInFlight = std::max(mostInFlight, DisksInFlight(game));
    }
    for (auto _ : state) {
        game.Frame();
        if (game.RunOver()) {
            state.PauseTiming();
            game.scene->view->SwitchPanel(Screen::PlayScreen);
            game.StartRun();
            state.ResumeTiming();
        }
    }
    state.counters["disks_in_flight"] = DisksInFlight(game);
    state.counters["pool"] = static_cast<double>(game.scene->pool.size());
}
BENCHMARK(BM_GameFrameDensestLevel)
    ->Arg(240)
    ->Arg(700)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A whole song played headless by the bot, from run start to the finish screen.
void BM_WholeSongHeadless(benchmark::State& state) {
    BenchGame game("whole-song", DensestSong());
    if (!game.WaitForPlayScreen()) {
        state.SkipWithError("the densest song did not load");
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
BENCHMARK(BM_WholeSongHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
