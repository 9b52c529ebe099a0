#pragma once

#include "platform/AudioStream.h"

#include <cstdint>
#include <span>
#include <string>

// libmpg123's handle, as its header declares it.
typedef struct mpg123_handle_struct mpg123_handle;

namespace orbitune {

// One MP3 stream in memory, read through libmpg123: gapless (the LAME tag's delay and
// padding are removed, so the length is exact), 16-bit output at the stream's own rate and
// channel count. A seek lands on the exact frame with the same values a reading from the
// start gives there: the MPEG frames before the target are decoded again, so the bit
// reservoir and the filter banks are as that reading leaves them.
//
// Not copyable or movable: libmpg123 keeps the address of the stream's position.
class Mp3Stream : public AudioStream {
  public:
    Mp3Stream() = default;
    ~Mp3Stream() override;
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // The bytes must outlive the stream. False, with the reason in `error`, when the
    // decoder cannot start or open them.
    bool Open(std::span<const std::uint8_t> bytes, std::string& error);

    // Fills `out` with interleaved samples from the current position; `values` is set to
    // how many were written. Returns libmpg123's code (MPG123_OK, MPG123_DONE at the end,
    // MPG123_NEW_FORMAT, an error).
    int Read(std::span<std::int16_t> out, size_t& values);
    // Reads on over format changes until `out` is full, the stream ends or it breaks.
    size_t Fill(std::span<std::int16_t> out) override;
    // Moves to `frame` (samples per channel from the start). False when the stream cannot
    // seek there.
    bool Seek(std::int64_t frame) override;

    // For the decoder's checks of what the stream is made of.
    mpg123_handle* handle() const { return _handle; }

    // Where libmpg123's reader callbacks are in the bytes.
    struct Position {
        std::span<const std::uint8_t> bytes;
        std::int64_t offset = 0;
    };

  private:
    Position _position;
    mpg123_handle* _handle = nullptr;
    bool _scanned = false;
};

}  // namespace orbitune
