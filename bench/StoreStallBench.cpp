#include "platform/io/PlayerPrefs.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using orbitune::PlayerPrefs;
using Clock = std::chrono::steady_clock;

constexpr int kDisks = 2000;
// The bot hits a disk about every third frame of a dense level.
constexpr int kFramesPerDisk = 3;

// What the store costs the frames of one run of a 2,000-disk level in which every hit is a
// new best: each hit writes the best score and the song's best, each frame reads a few
// keys and ends with the store's commit. The time is the frame's time in the store (the
// writes, the reads and CommitFrame); max_frame_us is the longest frame of the run, the one
// a player would see hitch. The argument says where the commits and the log's checkpoints
// run: 0 inside CommitFrame on the game's thread (as before the store had a thread of its
// own), 1 on the store's thread. The store file lies in $ORBITUNE_BENCH_DIR (default: the
// working folder), on a real disk: a RAM disk hides the syncs. Each run starts the store
// afresh, with the 60 keys of a played install.
void BM_StoreStallOfARunWithABestOnEveryHit(benchmark::State& state) {
    const PlayerPrefs::Commits commits =
        state.range(0) == 0 ? PlayerPrefs::Commits::OnCaller : PlayerPrefs::Commits::OnStoreThread;
    const char* where = std::getenv("ORBITUNE_BENCH_DIR");
    const fs::path dir = fs::path(where != nullptr ? where : ".") / "orbitune-store-stall";
    double longest = 0.0;
    double total = 0.0;
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        PlayerPrefs prefs(commits);
        prefs.Open((dir / "prefs.sqlite3").string());
        for (int key = 0; key < 60; ++key) {
            prefs.SetInt(std::to_string(key), key);
        }
        prefs.CommitFrame();
        prefs.WaitForWrites();
        state.ResumeTiming();
        for (int frame = 0; frame < kDisks * kFramesPerDisk; ++frame) {
            const auto start = Clock::now();
            const int best = prefs.GetInt("HighScore");
            benchmark::DoNotOptimize(prefs.GetInt("Diamond") + prefs.GetInt("50"));
            if (frame % kFramesPerDisk == 0) {
                prefs.SetInt("HighScore", best + 1);
                prefs.SetInt("best.Ion Drift", best + 1);
            }
            prefs.CommitFrame();
            const double spent = std::chrono::duration<double>(Clock::now() - start).count();
            longest = std::max(longest, spent);
            total += spent;
            ++frames;
        }
        state.PauseTiming();
        prefs.Close();
        state.ResumeTiming();
    }
    fs::remove_all(dir);
    state.counters["max_frame_us"] = longest * 1e6;
    state.counters["mean_frame_us"] = total * 1e6 / static_cast<double>(frames);
    state.counters["frames"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StoreStallOfARunWithABestOnEveryHit)
    ->ArgName("store_thread")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
