#pragma once

#include <cmath>
#include <cstdint>

namespace orbitune::songgen {

// The sample rate of everything songgen makes, and the conversions the audio code shares.
inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

inline double MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}
inline double DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
inline double GainToDb(double gain) {
    return 20.0 * std::log10(gain > 1e-12 ? gain : 1e-12);
}
inline int64_t SecondsToFrames(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * kSampleRate));
}

inline double SoftClip(double x, double drive) {
    if (drive <= 0.0) {
        return x;
    }
    return std::tanh(x * drive) / std::tanh(drive);
}

}  // namespace orbitune::songgen
