/*
 * Times a single physics step while a trigger sphere travels around a ring of box colliders.
 * Stepping the world directly keeps the rest of the engine frame out of the timing. Running with 0
 * and 1000 extra objects shows whether objects without colliders add to the cost.
 */
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"
#include "platform/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace orbitune;

namespace {

// The arc ring: 72 turned boxes on a circle, a sliding trigger sphere, among `others`
// plain objects that carry no collider.
void BM_TriggerStepArcRing(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 72; ++i) {
        // 72 boxes at 5 degrees close the circle; box 18, for example, sits at (0, 5) turned by 90
        // degrees.
        float a = glm::radians(5.0f * static_cast<float>(i));
        GameObject* arc = engine.scene().CreateObject("arc");
        arc->transform().SetPosition({5 * std::cos(a), 5 * std::sin(a), 0});
        arc->transform().SetLocalEulerAngles({0, 0, 5.0f * static_cast<float>(i)});
        arc->AddComponent<BoxCollider>()->size = {0.4f, 0.2f, 0.2f};
    }
    for (int i = 0; i < state.range(0); ++i) {
        engine.scene().CreateObject("other")->AddComponent<Component>();
    }
    GameObject* mask = engine.scene().CreateObject("mask");
    auto* sphere = mask->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    auto* world = engine.scene().CreateObject("physics")->AddComponent<PhysicsWorld>();
    engine.RunFrame(0.02);
    float t = 0.0f;
    for (auto _ : state) {
        // At radius 5 this moves the sphere about 0.25 units per step, against 0.44 between box
        // centres, so its neighbours keep changing; a lap takes about 126 steps.
        t += 0.05f;
        mask->transform().SetPosition({5 * std::cos(t), 5 * std::sin(t), 0});
        world->Step();
    }
    state.counters["step_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TriggerStepArcRing)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
