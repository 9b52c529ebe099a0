#include "platform/JsonNode.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

using namespace orbitune;

namespace {

// A particle feed that is one object of `members` members, each a song's window.
std::string WideObject(std::int64_t members) {
    std::string text = "{";
    for (std::int64_t i = 0; i < members; ++i) {
        text += (i ? ",\"song " : "\"song ") + std::to_string(i) +
                "\":{\"OnTime\":" + std::to_string(i % 90) +
                ".5,\"OffTime\":" + std::to_string(i % 90 + 10) + "}";
    }
    return text + "}";
}

// The feed reader: linear in the members.
void BM_JsonNodeParseWideObject(benchmark::State& state) {
    const std::string text = WideObject(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonNode::Parse(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonNodeParseWideObject)
    ->Arg(20000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// What the node reader did before: nlohmann's ordered tree looks every earlier member up
// as it inserts one, so the time grows with the square of the members.
void BM_OrderedJsonParseWideObject(benchmark::State& state) {
    const std::string text = WideObject(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrderedJsonParseWideObject)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
