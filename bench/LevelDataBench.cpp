/*
 * Times the three steps a level's data goes through: parsing the space-separated text lists into
 * disks, writing the level as an asset, and reading that asset back. All three start from the same
 * generated level, whose size is the benchmark argument. The write and read cases parse the lists
 * before timing starts.
 */
#include "data/LevelAsset.h"
#include "data/NewLevelData.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace orbitune;

namespace {

// A long level: two disks a second for about 16 minutes, with varied values.
NewLevelData LongLevel(int disks) {
    NewLevelData level;
    level.Name = "Bench";
    level.NoteTime = 1.5f;
    // Each pass adds one value to each list, so all lists keep the same length, one entry per
    // disk.
    for (int i = 0; i < disks; ++i) {
        level.allDiskTypeData += std::to_string(1 + i % 2) + " ";
        level.allDiskColorData += std::to_string(i % 4) + " ";
        level.allSupplyNumberData += std::to_string(i % 3) + " ";
        level.allSupplySpaceData += std::to_string(15 + 5 * (i % 7)) + " ";
        // Disks 49, 99, 149 and so on get a full 360; the others cycle from 60 to 100 in steps of
        // 5.
        level.allAngleAreaData += std::to_string(i % 50 == 49 ? 360 : 60 + 5 * (i % 9)) + " ";
        level.allRotationData += std::to_string(i % 72 * 5) + ".5 ";
        level.allRotationSpeedData += std::to_string(i % 3) + ".25 ";
        // With 2000 disks the last stamp is 500 + 1999 * 487 = 974013, about 16 minutes in
        // milliseconds.
        level.allTimeStampData += std::to_string(500 + i * 487) + " ";
    }
    return level;
}

void BM_SetData(benchmark::State& state) {
    NewLevelData level = LongLevel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(level.SetData());
        benchmark::DoNotOptimize(level.allDiskData.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetData)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_LevelAssetWrite(benchmark::State& state) {
    NewLevelData level = LongLevel(static_cast<int>(state.range(0)));
    level.SetData();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LevelAsset::Write(level));
    }
}
BENCHMARK(BM_LevelAssetWrite)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_LevelAssetRead(benchmark::State& state) {
    NewLevelData level = LongLevel(static_cast<int>(state.range(0)));
    level.SetData();
    const std::string text = LevelAsset::Write(level);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LevelAsset::Read(text, "bench.json"));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LevelAssetRead)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
