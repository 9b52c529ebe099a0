#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orbitune {

// Decoded audio: interleaved signed 16-bit PCM (half the memory of float, which matters
// for three-minute songs on a phone). Immutable once made, so the mixer thread and the
// main thread can share one clip without locks.
class AudioClip {
  public:
    // `interleaved` holds frames * channels values; a trailing partial frame is dropped.
    // Throws std::invalid_argument for a frequency or channel count below 1.
    AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> interleaved);

    const std::string& name() const { return _name; }
    // Sample rate in Hz.
    int frequency() const { return _frequency; }
    int channels() const { return _channels; }
    // Frames (samples per channel).
    int64_t samples() const { return _frames; }
    // Seconds, exact from the decoded frame count.
    double length() const { return static_cast<double>(_frames) / _frequency; }

    std::span<const int16_t> data() const { return _data; }
    // One sample in -1..1; 0 outside the clip.
    float Sample(int64_t frame, int channel) const;
    // Interleaved samples in -1..1 from frame `offsetFrames` on; values past the end of
    // the clip (or before its start) are 0.
    void GetData(std::span<float> out, int64_t offsetFrames) const;

  private:
    std::string _name;
    int _frequency;
    int _channels;
    int64_t _frames;
    std::vector<int16_t> _data;
};

}  // namespace orbitune
