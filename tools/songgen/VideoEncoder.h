#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbitune::songgen {

// A short video: RGB24 pictures at a fixed rate and a stereo sound track.
struct VideoClip {
    int width = 0;
    int height = 0;
    int fps = 30;
    std::vector<std::vector<std::uint8_t>> frames;  // width * height * 3 each, rows from the top
    int sampleRate = 44100;
    std::vector<float> left;
    std::vector<float> right;
};

// Writes an MP4 (MPEG-4 Part 2 video, AAC sound, index at the front) that Debian's
// FFmpeg both encodes and decodes. Bit-exact flags keep the bytes the same from run to
// run. False with `error` filled on failure.
bool EncodeMp4(const VideoClip& clip, const std::string& path, int videoBitRate,
               std::string& error);

}  // namespace orbitune::songgen
