#include "platform/media/Mp3Stream.h"

#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace orbitune {

namespace {

// MPEG frames decoded again before a seek's target. Layer III needs the frames whose bytes
// hold the target's bit reservoir (up to 511 bytes back: five frames at low bit rates) and
// the two before it for the overlap and the synthesis filter's history.
constexpr long SeekPreFrames = 8;

mpg123_ssize_t ReadBytes(void* handle, void* buffer, size_t count) {
    auto* position = static_cast<Mp3Stream::Position*>(handle);
    const auto size = static_cast<std::int64_t>(position->bytes.size());
    const std::int64_t available = std::max<std::int64_t>(0, size - position->offset);
    const auto n = std::min<std::int64_t>(available, static_cast<std::int64_t>(count));
    if (n > 0) {
        std::memcpy(buffer, position->bytes.data() + position->offset, static_cast<size_t>(n));
        position->offset += n;
    }
    return static_cast<mpg123_ssize_t>(n);
}

off_t SeekBytes(void* handle, off_t offset, int whence) {
    auto* position = static_cast<Mp3Stream::Position*>(handle);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = position->offset;
    } else if (whence == SEEK_END) {
        base = static_cast<std::int64_t>(position->bytes.size());
    }
    const std::int64_t target = base + offset;
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    position->offset = target;
    return static_cast<off_t>(target);
}

}  // namespace

Mp3Stream::~Mp3Stream() {
    if (_handle != nullptr) {
        mpg123_close(_handle);
        mpg123_delete(_handle);
    }
}

bool Mp3Stream::Open(std::span<const std::uint8_t> bytes, std::string& error) {
    int code = MPG123_OK;
    _handle = mpg123_new(nullptr, &code);
    if (_handle == nullptr) {
        error = fmt::format("cannot start the MP3 decoder ({})", mpg123_plain_strerror(code));
        return false;
    }
    mpg123_param(_handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_NO_FRANKENSTEIN,
                 0.0);
    mpg123_param(_handle, MPG123_PREFRAMES, SeekPreFrames, 0.0);
    // 16-bit output at the stream's own rate and channel count.
    mpg123_format_none(_handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    _position = Position{bytes, 0};
    if (mpg123_replace_reader_handle(_handle, ReadBytes, SeekBytes, nullptr) != MPG123_OK ||
        mpg123_open_handle(_handle, &_position) != MPG123_OK) {
        error = fmt::format("cannot open the MP3 stream ({})", mpg123_strerror(_handle));
        return false;
    }
    return true;
}

int Mp3Stream::Read(std::span<std::int16_t> out, size_t& values) {
    size_t done = 0;
    const int code = mpg123_read(_handle, reinterpret_cast<unsigned char*>(out.data()),
                                 out.size() * sizeof(std::int16_t), &done);
    values = done / sizeof(std::int16_t);
    return code;
}

size_t Mp3Stream::Fill(std::span<std::int16_t> out) {
    size_t got = 0;
    while (got < out.size()) {
        size_t values = 0;
        const int code = Read(out.subspan(got), values);
        got += values;
        if (code == MPG123_NEW_FORMAT) {
            continue;
        }
        if (code != MPG123_OK) {
            break;
        }
    }
    return got;
}

bool Mp3Stream::Seek(std::int64_t frame) {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    mpg123_getformat(_handle, &rate, &channels, &encoding);
    if (rate >= 32000) {
        if (!_scanned) {
            // The whole stream's frame index, so every later seek goes straight to its frame.
            mpg123_scan(_handle);
            _scanned = true;
        }
        const off_t landed = mpg123_seek(_handle, static_cast<off_t>(frame), SEEK_SET);
        return landed >= 0 && static_cast<std::int64_t>(landed) == frame;
    }
    // MPEG 2 and 2.5 (below 32 kHz): libmpg123's seek there can leave a sample a step off
    // the reading from the start, so the stream is read on to the frame (from its start
    // for a frame behind). Those streams are small and quick to decode.
    if (frame < static_cast<std::int64_t>(mpg123_tell(_handle))) {
        mpg123_close(_handle);
        _position.offset = 0;
        if (mpg123_open_handle(_handle, &_position) != MPG123_OK) {
            return false;
        }
    }
    std::vector<std::int16_t> skipped(4096 * static_cast<size_t>(std::max(channels, 1)));
    while (static_cast<std::int64_t>(mpg123_tell(_handle)) < frame) {
        const auto left = static_cast<size_t>(frame - mpg123_tell(_handle)) *
                          static_cast<size_t>(std::max(channels, 1));
        size_t values = 0;
        const int code =
            Read(std::span<std::int16_t>(skipped).first(std::min(left, skipped.size())), values);
        if ((code != MPG123_OK && code != MPG123_NEW_FORMAT) ||
            (code == MPG123_OK && values == 0)) {
            break;
        }
    }
    return static_cast<std::int64_t>(mpg123_tell(_handle)) == frame;
}

}  // namespace orbitune
