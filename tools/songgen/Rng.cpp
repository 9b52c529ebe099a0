/*
 * Advances a 64-bit state by a multiply and an add, and scrambles the state from before the step
 * into 32 bits. All the other draws are built on that one, so adding or removing a draw shifts
 * every later value from the same generator.
 */
#include "Rng.h"

namespace orbitune::songgen {

Rng::Rng(uint64_t seed, uint64_t stream) : _increment((stream << 1u) | 1u) {
    Next();
    _state += seed;
    Next();
}

uint32_t Rng::Next() {
    const uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _increment;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a left shift of 32 into 0 when rot is 0; shifting a 32-bit value by 32 is
    // undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::Uniform() {
    return Next() * (1.0 / 4294967296.0);
}

double Rng::Range(double low, double high) {
    return low + (high - low) * Uniform();
}

int Rng::Int(int low, int high) {
    if (high <= low) {
        return low;
    }
    const auto span = static_cast<uint32_t>(high - low + 1);
    return low + static_cast<int>(Next() % span);
}

bool Rng::Chance(double probability) {
    return Uniform() < probability;
}

float Rng::Bipolar() {
    return static_cast<float>(Uniform() * 2.0 - 1.0);
}

size_t Rng::Weighted(const std::vector<double>& weights) {
    double total = 0.0;
    for (double w : weights) {
        total += w > 0.0 ? w : 0.0;
    }
    if (total <= 0.0) {
        return 0;
    }
    double pick = Uniform() * total;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double w = weights[i] > 0.0 ? weights[i] : 0.0;
        if (pick < w) {
            return i;
        }
        pick -= w;
    }
    // Rounding in the subtractions can leave pick just above the last weight, so the loop may run
    // out.
    return weights.size() - 1;
}

}  // namespace orbitune::songgen
