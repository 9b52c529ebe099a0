#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace orbitune {

class AudioClip;
class AudioStream;

// Reads one clip for one thread. A decoded clip is read in place. A compressed one is
// decoded into a window of the frames read last as the reads move on (the mixer's, a
// spectrum's look back); a read outside the window (a seek, a loop) moves the decoder
// there exactly, so every read gives the values of the whole decode, sample for sample.
class AudioClipReader {
  public:
    // The clip must outlive the reader.
    explicit AudioClipReader(const AudioClip& clip);
    ~AudioClipReader();
    AudioClipReader(const AudioClipReader&) = delete;
    AudioClipReader& operator=(const AudioClipReader&) = delete;

    const AudioClip& clip() const { return _clip; }

    // One sample in -1..1; 0 outside the clip.
    float Sample(int64_t frame, int channel) {
        const int64_t offset = frame - _windowStart;
        if (offset >= 0 && offset < _windowFrames && channel >= 0 && channel < _channels) {
            return static_cast<float>(_window[static_cast<size_t>(offset * _channels + channel)]) /
                   32768.0f;
        }
        return SampleOutsideWindow(frame, channel);
    }
    // Interleaved values from frame `first` on; 0 outside the clip.
    void Read(int64_t first, std::span<int16_t> out);
    // The mix of the channels in -1..1 from frame `first` on, one value a frame; 0 outside
    // the clip.
    void ReadMono(int64_t first, std::span<float> out);

    // Times the decoder was moved (reading on in order moves it never).
    int64_t seeks() const { return _seeks; }

  private:
    float SampleOutsideWindow(int64_t frame, int channel);
    // Compressed clips: true when `frame` (inside the clip) is in the window now.
    bool Reach(int64_t frame);
    bool MoveTo(int64_t frame);
    bool DecodeMore();

    const AudioClip& _clip;
    const int _channels;
    std::unique_ptr<AudioStream> _stream;
    std::vector<int16_t> _window;       // interleaved, from frame _windowStart
    std::vector<int16_t> _monoScratch;  // ReadMono's interleaved values
    int64_t _windowStart = 0;
    int64_t _windowFrames = 0;
    int64_t _decoderFrame = 0;  // the frame the decoder gives next
    int64_t _seeks = 0;
    bool _failed = false;  // the stream broke: the rest reads as silence
};

}  // namespace orbitune
