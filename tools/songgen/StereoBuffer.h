#pragma once

#include <cstdint>
#include <vector>

namespace orbitune::songgen {

// Two channels of float samples at the project rate.
struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;

    explicit StereoBuffer(int64_t frames = 0) { Resize(frames); }

    int64_t Frames() const { return static_cast<int64_t>(left.size()); }
    void Resize(int64_t frames);

    // Adds a mono signal starting at frame `start`, placed by an equal-power pan (-1 .. 1).
    void AddMono(int64_t start, const std::vector<float>& mono, double gain, double pan);
    // Adds another buffer starting at frame `start`.
    void AddStereo(int64_t start, const StereoBuffer& other, double gain);
    void Scale(double gain);
    float Peak() const;
    double Rms() const;
    // A copy of frames [start, start + count).
    StereoBuffer Slice(int64_t start, int64_t count) const;
};

// Equal-power pan gains for a position in -1 (left) .. 1 (right).
void PanGains(double pan, double& left, double& right);

}  // namespace orbitune::songgen
