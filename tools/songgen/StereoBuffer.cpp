/*
 * Holds the arithmetic for mixing, scaling and measuring two-channel float audio. Signals are
 * added onto what the buffer already contains, and whatever falls outside it is dropped, so a
 * caller sizes the buffer first and then mixes into it. Loops take their bounds from the left
 * channel alone, so both vectors must keep the same length.
 */
#include "StereoBuffer.h"

#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace orbitune::songgen {

// Turns the pan into an angle from 0 to a quarter turn, so the squares of the two gains add up to
// 2 at every position. Hard left gives about 1.414 and 0.
void PanGains(double pan, double& left, double& right) {
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * kPi;
    // Scaled so that the centre keeps unit gain on each side.
    left = std::cos(angle) * std::sqrt(2.0);
    right = std::sin(angle) * std::sqrt(2.0);
}

// Discards the old contents: both channels are refilled with silence, and a negative count gives
// an empty buffer.
void StereoBuffer::Resize(int64_t frames) {
    left.assign(static_cast<size_t>(std::max<int64_t>(frames, 0)), 0.0f);
    right.assign(left.size(), 0.0f);
}

void StereoBuffer::AddMono(int64_t start, const std::vector<float>& mono, double gain, double pan) {
    double gl = 0.0;
    double gr = 0.0;
    PanGains(pan, gl, gr);
    gl *= gain;
    gr *= gain;
    const int64_t frames = Frames();
    for (size_t i = 0; i < mono.size(); ++i) {
        const int64_t at = start + static_cast<int64_t>(i);
        // Frames before the buffer are skipped one at a time, so with start -2 the sample mono[2]
        // lands on frame 0.
        if (at < 0) {
            continue;
        }
        if (at >= frames) {
            break;
        }
        left[static_cast<size_t>(at)] += static_cast<float>(mono[i] * gl);
        right[static_cast<size_t>(at)] += static_cast<float>(mono[i] * gr);
    }
}

void StereoBuffer::AddStereo(int64_t start, const StereoBuffer& other, double gain) {
    const int64_t frames = Frames();
    for (int64_t i = 0; i < other.Frames(); ++i) {
        const int64_t at = start + i;
        if (at < 0) {
            continue;
        }
        if (at >= frames) {
            break;
        }
        left[static_cast<size_t>(at)] +=
            static_cast<float>(other.left[static_cast<size_t>(i)] * gain);
        right[static_cast<size_t>(at)] +=
            static_cast<float>(other.right[static_cast<size_t>(i)] * gain);
    }
}

void StereoBuffer::Scale(double gain) {
    for (auto& s : left) {
        s = static_cast<float>(s * gain);
    }
    for (auto& s : right) {
        s = static_cast<float>(s * gain);
    }
}

float StereoBuffer::Peak() const {
    float peak = 0.0f;
    for (size_t i = 0; i < left.size(); ++i) {
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    }
    return peak;
}

double StereoBuffer::Rms() const {
    if (left.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < left.size(); ++i) {
        // Summed in double, because a float total would lose quiet samples once it had grown
        // large.
        sum += double(left[i]) * left[i] + double(right[i]) * right[i];
    }
    return std::sqrt(sum / (2.0 * static_cast<double>(left.size())));
}

// The result has count frames even where the range leaves the buffer; those frames stay silent.
StereoBuffer StereoBuffer::Slice(int64_t start, int64_t count) const {
    StereoBuffer out(count);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = start + i;
        if (at >= 0 && at < Frames()) {
            out.left[static_cast<size_t>(i)] = left[static_cast<size_t>(at)];
            out.right[static_cast<size_t>(i)] = right[static_cast<size_t>(at)];
        }
    }
    return out;
}

}  // namespace orbitune::songgen
