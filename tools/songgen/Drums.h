#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orbitune::songgen {

enum class DrumHit { Kick, Snare, Clap, HatClosed, HatOpen, Crash, Rim, Shaker, Ride, Count };

inline constexpr size_t kDrumHitCount = static_cast<size_t>(DrumHit::Count);

// One struck drum of the score.
struct DrumEvent {
    double time = 0.0;
    DrumHit hit = DrumHit::Kick;
    float velocity = 1.0f;
};

// How a song's drum kit sounds.
struct DrumKitStyle {
    double kickStartHz = 160.0;
    double kickEndHz = 48.0;
    double kickPitchDecay = 0.035;
    double kickDecay = 0.28;
    double kickClick = 0.25;
    double kickDrive = 1.5;
    double snareToneHz = 185.0;
    double snareNoiseDecay = 0.16;
    double snareNoiseCutoff = 4500.0;
    double snareTone = 0.45;
    double hatDecay = 0.035;
    double openHatDecay = 0.28;
    double hatCutoff = 8000.0;
    double crashDecay = 1.4;
    double clapDecay = 0.14;
    bool chip = false;  // square-wave kick and stepped noise, like an old console
};

// The synthesised one-shots of one kit, mono, indexed by DrumHit.
struct DrumKit {
    std::array<std::vector<float>, kDrumHitCount> samples;
    std::array<double, kDrumHitCount> pan{};

    const std::vector<float>& Sample(DrumHit hit) const {
        return samples[static_cast<size_t>(hit)];
    }
};

DrumKit BuildDrumKit(const DrumKitStyle& style, uint64_t seed);

}  // namespace orbitune::songgen
