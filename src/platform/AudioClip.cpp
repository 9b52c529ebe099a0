/*
 * Holds a sound either as interleaved 16-bit samples or as MP3 bytes decoded on demand, and hands
 * both out as floats. Reads of plain samples index the data directly, while compressed reads share
 * one lazily created reader behind a mutex. Positions count frames, one value per channel, and
 * reads outside plain data give silence.
 */
#include "platform/AudioClip.h"

#include "platform/AudioClipReader.h"

#include <algorithm>
#include <stdexcept>

namespace orbitune {

namespace {

// Maps -32768 to exactly -1, while 32767 stays just below 1.
constexpr float FullScale = 32768.0f;

void CheckFormat(int frequency, int channels) {
    if (frequency < 1 || channels < 1) {
        throw std::invalid_argument("AudioClip needs a positive frequency and channel count");
    }
}

}  // namespace

AudioClip::AudioClip(std::string name, int frequency, int channels,
                     std::vector<int16_t> interleaved)
    : _name(std::move(name)), _frequency(frequency), _channels(channels) {
    // Must come before the division below, which a channel count of 0 would break.
    CheckFormat(frequency, channels);
    _frames = static_cast<int64_t>(interleaved.size()) / channels;
    // Drops an incomplete last frame: 7 values in 2 channels make 3 frames and keep 6 values.
    interleaved.resize(static_cast<size_t>(_frames * channels));
    _data = std::move(interleaved);
}

AudioClip::AudioClip(std::string name, int frequency, int channels, int64_t frames,
                     std::shared_ptr<const std::vector<std::uint8_t>> mp3, AudioStreamOpener open)
    : _name(std::move(name)),
      _frequency(frequency),
      _channels(channels),
      _frames(std::max<int64_t>(0, frames)),
      _mp3(std::move(mp3)),
      _openStream(std::move(open)) {
    CheckFormat(frequency, channels);
    if (!_mp3 || _mp3->empty()) {
        throw std::invalid_argument("a compressed AudioClip needs the bytes of its MP3");
    }
    if (!_openStream) {
        throw std::invalid_argument("a compressed AudioClip needs a way to decode its MP3");
    }
}

std::unique_ptr<AudioStream> AudioClip::OpenStream(std::string& error) const {
    if (!compressed()) {
        error = "the clip holds no compressed sound";
        return nullptr;
    }
    return _openStream(*_mp3, error);
}

// Defined where AudioClipReader is a complete type, which deleting the owned reader needs.
AudioClip::~AudioClip() = default;

float AudioClip::Sample(int64_t frame, int channel) const {
    if (frame < 0 || frame >= _frames || channel < 0 || channel >= _channels) {
        return 0.0f;
    }
    if (compressed()) {
        // Covers creation as well as the read, so two threads can't both make a reader or use it
        // at once.
        std::lock_guard lock(_readerMutex);
        if (!_reader) {
            _reader = std::make_unique<AudioClipReader>(*this);
        }
        return _reader->Sample(frame, channel);
    }
    return static_cast<float>(_data[static_cast<size_t>(frame * _channels + channel)]) / FullScale;
}

void AudioClip::GetData(std::span<float> out, int64_t offsetFrames) const {
    std::fill(out.begin(), out.end(), 0.0f);
    if (compressed()) {
        std::vector<int16_t> values(out.size());
        {
            std::lock_guard lock(_readerMutex);
            if (!_reader) {
                _reader = std::make_unique<AudioClipReader>(*this);
            }
            _reader->Read(offsetFrames, values);
        }
        std::transform(values.begin(), values.end(), out.begin(),
                       [](int16_t v) { return static_cast<float>(v) / FullScale; });
        return;
    }
    // Values of the clip that fall inside `out`: from index `first` on.
    int64_t firstValue = offsetFrames * _channels;
    // A negative offset leaves silence at the front. In stereo, offset -2 gives firstValue -4, so
    // begin is 4; with 6 stored values and room for 10, end is 10 and out[4] to out[9] take values
    // 0 to 5.
    int64_t begin = std::max<int64_t>(0, -firstValue);
    int64_t end = std::min<int64_t>(static_cast<int64_t>(out.size()),
                                    static_cast<int64_t>(_data.size()) - firstValue);
    for (int64_t i = begin; i < end; ++i) {
        out[static_cast<size_t>(i)] =
            static_cast<float>(_data[static_cast<size_t>(firstValue + i)]) / FullScale;
    }
}

}  // namespace orbitune
