#pragma once

#include <cstdint>
#include <vector>

namespace orbitune::test {

struct Mp3EncodeOptions {
    int sampleRate = 44100;
    int channels = 2;
    int bitrateKbps = 128;
    // The LAME tag carries the encoder delay and padding and the frame count, which
    // make the decoded length exact.
    bool writeLameTag = true;
};

// Interleaved 16-bit PCM: a sine of the given frequency and peak amplitude (0..1),
// the same on every channel.
std::vector<int16_t> MakeSine(double frequency, double amplitude, int64_t frames, int sampleRate,
                              int channels);

// Encodes interleaved 16-bit PCM with libmp3lame into a complete MP3 stream.
std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& interleaved,
                               const Mp3EncodeOptions& options = {});

// Seconds of a 440 Hz sine as an MP3 stream.
std::vector<uint8_t> EncodeSineMp3(double seconds, const Mp3EncodeOptions& options = {});

}  // namespace orbitune::test
