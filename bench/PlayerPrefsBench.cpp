#include "platform/io/PlayerPrefs.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using orbitune::PlayerPrefs;

// A store in a fresh directory under $TMPDIR (point it at a real disk to measure one).
class BenchStore {
  public:
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "orbitune-bench-XXXXXX").string();
        _dir = mkdtemp(pattern.data());
        prefs.Open((_dir / "prefs.sqlite3").string());
        prefs.SetInt("Diamond", 0);
        prefs.SetInt("51", 0);
        prefs.CommitFrame();
    }
    ~BenchStore() {
        prefs.Close();
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    PlayerPrefs prefs;

  private:
    fs::path _dir;
};

// Most frames: the game reads, maybe rewrites what is stored, and nothing is committed.
void BM_PrefsFrameWithoutChanges(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) {
        store.prefs.SetInt("Diamond", 0);
        store.prefs.CommitFrame();
    }
}
BENCHMARK(BM_PrefsFrameWithoutChanges);

void BM_PrefsFrameOneKey(benchmark::State& state) {
    BenchStore store;
    int32_t value = 0;
    for (auto _ : state) {
        store.prefs.SetInt("Diamond", ++value);
        store.prefs.CommitFrame();
    }
}
BENCHMARK(BM_PrefsFrameOneKey);

// A purchase: ownership key and balance in one frame.
void BM_PrefsFrameTwoKeys(benchmark::State& state) {
    BenchStore store;
    int32_t value = 0;
    for (auto _ : state) {
        ++value;
        store.prefs.SetInt("51", value);
        store.prefs.SetInt("Diamond", value);
        store.prefs.CommitFrame();
    }
}
BENCHMARK(BM_PrefsFrameTwoKeys);

void BM_PrefsReadInt(benchmark::State& state) {
    BenchStore store;
    for (int i = 0; i < 60; ++i) {
        store.prefs.SetInt(std::to_string(i), i);
    }
    store.prefs.CommitFrame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.prefs.GetInt("HighScore"));
    }
}
BENCHMARK(BM_PrefsReadInt);

}  // namespace
