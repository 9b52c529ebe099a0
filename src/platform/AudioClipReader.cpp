/*
 * Serves the samples of one clip, straight from its PCM or, for a compressed clip, from a sliding
 * window that a stream fills chunk by chunk. Reads ask Reach for a frame, which finds it in the
 * window, decodes on with DecodeMore or repositions with MoveTo. The window's start, its frame
 * count and the decoder's position move together, so the decoder stands just past the window's
 * last frame. Once the stream has failed, only frames still in the window can be read.
 */
#include "platform/AudioClipReader.h"

#include "platform/AudioClip.h"
#include "platform/AudioStream.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>

namespace orbitune {

namespace {

// Frames kept behind the newest: a spectrum looks back up to 16384.
constexpr int64_t KeptFrames = 32 * 1024;
// Frames decoded at a time.
constexpr int64_t ChunkFrames = 4 * 1024;
// A read this far past the window decodes on to it; farther, the decoder seeks.
constexpr int64_t DecodeOnFrames = 16 * 1024;

}  // namespace

AudioClipReader::AudioClipReader(const AudioClip& clip) : _clip(clip), _channels(clip.channels()) {}

// Defaulted here because destroying the stream needs the full AudioStream type, which the header
// only declares.
AudioClipReader::~AudioClipReader() = default;

float AudioClipReader::SampleOutsideWindow(int64_t frame, int channel) {
    if (!_clip.compressed()) {
        return _clip.Sample(frame, channel);
    }
    // The channel test also ends the recursion: Sample sends a bad channel back here even when the
    // frame is in the window.
    if (frame < 0 || frame >= _clip.samples() || channel < 0 || channel >= _channels ||
        !Reach(frame)) {
        return 0.0f;
    }
    return Sample(frame, channel);
}

void AudioClipReader::ReadMono(int64_t first, std::span<float> out) {
    const auto channels = static_cast<size_t>(_channels);
    _monoScratch.resize(out.size() * channels);
    Read(first, _monoScratch);
    // Dividing by the channel count too keeps the mix in range: stereo values 16384 and -8192 sum
    // to 8192, and 8192 / 65536 gives 0.125.
    const float fullScale = 32768.0f * static_cast<float>(channels);
    for (size_t i = 0; i < out.size(); ++i) {
        float sum = 0.0f;
        for (size_t c = 0; c < channels; ++c) {
            sum += static_cast<float>(_monoScratch[i * channels + c]);
        }
        out[i] = sum / fullScale;
    }
}

void AudioClipReader::Read(int64_t first, std::span<int16_t> out) {
    const auto channels = static_cast<size_t>(_channels);
    const int64_t length = _clip.samples();
    const std::span<const int16_t> data = _clip.data();
    size_t value = 0;
    while (value < out.size()) {
        const int64_t frame = first + static_cast<int64_t>(value / channels);
        if (frame < 0 || frame >= length) {
            out[value++] = 0;
            continue;
        }
        const int16_t* from = nullptr;
        int64_t available = 0;  // frames from `from` on
        if (!_clip.compressed()) {
            from = data.data() + static_cast<size_t>(frame) * channels;
            available = length - frame;
        } else if (Reach(frame)) {
            from = _window.data() + static_cast<size_t>(frame - _windowStart) * channels;
            available = _windowStart + _windowFrames - frame;
        } else {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(value), out.end(), int16_t{0});
            return;
        }
        // Copies up to the window's end at most; the next pass has Reach decode the frames after
        // it. Counting in values lets `out` end in the middle of a frame.
        const size_t count =
            std::min(out.size() - value, static_cast<size_t>(available) * channels);
        std::memcpy(out.data() + value, from, count * sizeof(int16_t));
        value += count;
    }
}

bool AudioClipReader::Reach(int64_t frame) {
    const int64_t end = _windowStart + _windowFrames;
    if (frame >= _windowStart && frame < end) {
        return true;
    }
    // Tested after the window, so frames decoded before a failure stay readable.
    if (_failed) {
        return false;
    }
    // With frames 0 to 4095 in the window, frame 20479 is reached by decoding four more chunks,
    // while frame 20480 makes the decoder seek.
    if (!_stream || frame < _windowStart || frame >= end + DecodeOnFrames) {
        if (!MoveTo(frame)) {
            return false;
        }
    }
    while (frame >= _windowStart + _windowFrames) {
        if (!DecodeMore()) {
            return false;
        }
    }
    return true;
}

bool AudioClipReader::MoveTo(int64_t frame) {
    if (!_stream) {
        std::string error;
        _stream = _clip.OpenStream(error);
        if (!_stream) {
            Log::Error(_clip.name() + ": " + error);
            _failed = true;
            return false;
        }
        _decoderFrame = 0;
        _window.resize(static_cast<size_t>((KeptFrames + ChunkFrames) * _channels));
    }
    // A newly opened stream stands at frame 0, so reading from the start costs no seek.
    if (frame != _decoderFrame) {
        ++_seeks;
        if (!_stream->Seek(frame)) {
            Log::Error(_clip.name() + ": the MP3 stream cannot seek to frame " +
                       std::to_string(frame));
            _failed = true;
            return false;
        }
        _decoderFrame = frame;
    }
    // The window restarts empty at the target, and Reach's loop then fills it. Nothing before the
    // target is kept, so a later look back past it seeks again.
    _windowStart = frame;
    _windowFrames = 0;
    return true;
}

bool AudioClipReader::DecodeMore() {
    const int64_t capacity = KeptFrames + ChunkFrames;
    if (_windowFrames + ChunkFrames > capacity) {
        // Let the oldest frames go.
        const int64_t drop = _windowFrames + ChunkFrames - capacity;
        // A full window holds 36864 frames: 4096 are dropped and 32768 slide to the front. The two
        // ranges overlap, hence memmove.
        std::memmove(_window.data(), _window.data() + static_cast<size_t>(drop * _channels),
                     static_cast<size_t>((_windowFrames - drop) * _channels) * sizeof(int16_t));
        _windowStart += drop;
        _windowFrames -= drop;
    }
    const auto channels = static_cast<size_t>(_channels);
    const size_t begin = static_cast<size_t>(_windowFrames) * channels;
    const size_t wanted = static_cast<size_t>(ChunkFrames) * channels;
    // Short only at the end, or at damage the whole decode did not meet.
    const size_t got = _stream->Fill(std::span<int16_t>(_window).subspan(begin, wanted));
    const int64_t frames = static_cast<int64_t>(got / channels);
    _windowFrames += frames;
    _decoderFrame += frames;
    // A short chunk still counts; only one without a whole frame ends the stream, which also stops
    // Reach's loop.
    if (frames == 0) {
        _failed = true;
        return false;
    }
    return true;
}

}  // namespace orbitune
