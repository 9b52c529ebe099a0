#pragma once

#include <cstdint>
#include <vector>

namespace orbitune::songgen {

// Small deterministic generator (PCG32): the same seed gives the same content on every run
// and every machine, which keeps the generated files byte-identical.
class Rng {
  public:
    explicit Rng(uint64_t seed, uint64_t stream = 0x5851f42d4c957f2dULL);

    uint32_t Next();
    double Uniform();                       // [0, 1)
    double Range(double low, double high);  // [low, high)
    int Int(int low, int high);             // [low, high], inclusive
    bool Chance(double probability);
    float Bipolar();  // [-1, 1)

    // Index into a list of weights, chosen with probability proportional to its weight.
    size_t Weighted(const std::vector<double>& weights);

    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(Int(0, static_cast<int>(items.size()) - 1))];
    }

  private:
    uint64_t _state = 0;
    uint64_t _increment = 0;
};

}  // namespace orbitune::songgen
