#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the video decoder module (media/ffmpeg/, loaded on the first video prepared) offers
// the engine. Only standard types cross it: the module links no engine library.

namespace orbitune {

// One decoded picture: RGBA8 rows from the top, and when it is due, in seconds of the
// video.
struct VideoFrame {
    double time = 0.0;
    std::vector<std::uint8_t> rgba;
};

// What a video holds, found when it is opened.
struct VideoInfo {
    int width = 0;
    int height = 0;
    double frameRate = 0.0;  // frames per second, from the stream
    double duration = 0.0;   // seconds
    std::int64_t frameCount = 0;
    bool hasAudio = false;
};

// One opened video, as VideoDecoder describes it.
class VideoCodec {
  public:
    static constexpr int kMaxSide = 4096;
    static constexpr int kAudioRate = 44100;

    virtual ~VideoCodec() = default;

    virtual const VideoInfo& info() const = 0;
    // The whole sound track as interleaved 44.1 kHz stereo; false with `error` filled when
    // it does not decode, and false with no error when there is no sound track.
    virtual bool DecodeAudio(std::vector<std::int16_t>& pcm, std::string& error) = 0;
    virtual bool NextFrame(VideoFrame& frame, std::string& error) = 0;
    virtual bool Rewind(std::string& error) = 0;
    virtual void ReleaseScratch() = 0;
};

// The module's one exported symbol, kVideoCodecEntryName, is a function returning this.
struct VideoCodecEntry {
    // Changed with every change of this file; a module of another version is refused.
    static constexpr int kVersion = 1;

    int version = kVersion;
    // Null with `error` filled (naming `name`) when the bytes are not a usable video.
    std::unique_ptr<VideoCodec> (*open)(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                        const std::string& name, std::string& error) = nullptr;
};

using VideoCodecEntryFunction = const VideoCodecEntry* (*)();
inline constexpr const char* kVideoCodecEntryName = "orbitune_video_codec_entry";

}  // namespace orbitune
