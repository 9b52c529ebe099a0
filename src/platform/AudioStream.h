#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace orbitune {

// The sound of a compressed clip, decoded as it is read: what an AudioClipReader reads a
// compressed clip through. The decoder that made the clip supplies it, so the engine holds
// compressed sound without knowing its format.
class AudioStream {
  public:
    virtual ~AudioStream() = default;

    // Interleaved 16-bit values from the current position into `out`; returns how many
    // were written. Fewer than out.size() only where the stream ends or breaks.
    virtual size_t Fill(std::span<std::int16_t> out) = 0;
    // Moves to `frame` (samples per channel from the start). False when the stream cannot
    // seek there.
    virtual bool Seek(std::int64_t frame) = 0;
};

// Opens a stream on a compressed clip's bytes, which outlive it; null with the reason in
// `error` when they do not open.
using AudioStreamOpener = std::function<std::unique_ptr<AudioStream>(
    std::span<const std::uint8_t> bytes, std::string& error)>;

}  // namespace orbitune
