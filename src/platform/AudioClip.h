#pragma once

#include "platform/AudioStream.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace orbitune {

class AudioClipReader;

// How a decoded MP3 is kept: as its PCM, or as the checked MP3 itself, decoded again as
// it is read (a song: a five-minute one is 53 MB of PCM and under 5 MB of MP3).
enum class ClipStorage { Decoded, Compressed };

// Audio: interleaved signed 16-bit PCM (half the memory of float, which matters for
// three-minute songs on a phone), or an MP3 whose exact length is known, decoded as it is
// read. Immutable once made, so the mixer thread and the main thread can share one clip.
// A thread that reads much of a clip reads it through an AudioClipReader of its own;
// Sample and GetData of a compressed clip go through one reader the clip keeps, under a
// lock.
class AudioClip {
  public:
    // `interleaved` holds frames * channels values; a trailing partial frame is dropped.
    // Throws std::invalid_argument for a frequency or channel count below 1.
    AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> interleaved);
    // A compressed clip: `mp3` decodes (gapless) to exactly `frames` frames of `channels`
    // at `frequency`, read through the streams `open` makes on it. Throws
    // std::invalid_argument as above, and for no bytes or no opener.
    AudioClip(std::string name, int frequency, int channels, int64_t frames,
              std::shared_ptr<const std::vector<std::uint8_t>> mp3, AudioStreamOpener open);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return _name; }
    // Sample rate in Hz.
    int frequency() const { return _frequency; }
    int channels() const { return _channels; }
    // Frames (samples per channel).
    int64_t samples() const { return _frames; }
    // Seconds, exact from the decoded frame count.
    double length() const { return static_cast<double>(_frames) / _frequency; }

    bool compressed() const { return _mp3 != nullptr; }
    // The PCM of a decoded clip; empty for a compressed one (read it with a reader).
    std::span<const int16_t> data() const { return _data; }
    // The MP3 of a compressed clip; null for a decoded one.
    const std::shared_ptr<const std::vector<std::uint8_t>>& mp3() const { return _mp3; }
    // A new stream on a compressed clip's bytes from their start; null with `error` filled
    // when they do not open, or for a decoded clip.
    std::unique_ptr<AudioStream> OpenStream(std::string& error) const;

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
    std::shared_ptr<const std::vector<std::uint8_t>> _mp3;
    AudioStreamOpener _openStream;
    // Sample and GetData of a compressed clip, made on first use.
    mutable std::mutex _readerMutex;
    mutable std::unique_ptr<AudioClipReader> _reader;
};

}  // namespace orbitune
