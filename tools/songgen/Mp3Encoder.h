#pragma once

#include "StereoBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitune::songgen {

struct Mp3Settings {
    int bitrateKbps = 128;
    int quality = 2;  // LAME's 0 (best, slowest) .. 9
};

// Encodes 44.1 kHz stereo to a constant-bitrate MP3 whose first frame is the LAME tag, so a
// gapless decoder returns exactly the frames that went in. Returns an empty stream and sets
// `error` when the encoder fails.
std::vector<uint8_t> EncodeMp3(const StereoBuffer& audio, const Mp3Settings& settings,
                               std::string& error);

// Decodes an MP3 file with mpg123 (gapless) and reports its length and peak.
struct Mp3Probe {
    bool ok = false;
    std::string error;
    int64_t frames = 0;
    long rate = 0;
    int channels = 0;
    double peak = 0.0;
};
Mp3Probe ProbeMp3(const std::string& path);

}  // namespace orbitune::songgen
