/*
 * Times a bare engine frame over a small object tree whose components do no work, so what remains
 * is the engine's own per-frame overhead.
 */
#include "platform/Component.h"
#include "platform/Engine.h"

#include <benchmark/benchmark.h>

using namespace orbitune;

namespace {

// Engine cost alone: objects with a component that does nothing per frame.
class Idle : public Component {
  public:
    void Update() override { benchmark::DoNotOptimize(this); }
};

void BM_FrameOf500Objects(benchmark::State& state) {
    Engine engine;
    Transform* parent = nullptr;
    for (int i = 0; i < 500; ++i) {
        // Every tenth object is a root and parent of the next nine, giving 50 roots with 9
        // children each.
        GameObject* go = engine.scene().CreateObject("object", i % 10 == 0 ? nullptr : parent);
        go->AddComponent<Idle>();
        if (i % 10 == 0) {
            parent = &go->transform();
        }
    }
    for (auto _ : state) {
        engine.RunFrame(1.0 / 60.0);
    }
    // Inverting the rate turns frames per second into time per frame.
    state.counters["frame_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf500Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
