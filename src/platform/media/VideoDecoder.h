#pragma once

#include "platform/AudioClip.h"
#include "platform/media/VideoCodec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbitune {

class VideoCodecModule;

// Demuxes and decodes one video held in memory with FFmpeg, through the video decoder
// module, loaded when the first video is opened (VideoCodecModule): the pictures come out
// as RGBA at the stream's size, the sound as 44.1 kHz stereo 16-bit PCM. Never opens a
// file or an address itself. Not thread-safe: one thread uses one decoder at a time.
//
// A video is refused, with the reason in the error, when the module cannot be loaded, the
// bytes are not a container FFmpeg knows, hold no video stream or one it cannot decode,
// have a picture larger than kMaxSide, or are cut short (fewer packets than the
// container's own index lists).
class VideoDecoder {
  public:
    static constexpr int kMaxSide = VideoCodec::kMaxSide;
    static constexpr int kAudioRate = VideoCodec::kAudioRate;

    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Null with `error` filled (naming `name`) when the bytes are not a usable video.
    static std::unique_ptr<VideoDecoder> Open(
        std::shared_ptr<const std::vector<std::uint8_t>> bytes, const std::string& name,
        std::string& error);
    // The same through `module` rather than the process's own.
    static std::unique_ptr<VideoDecoder> Open(
        std::shared_ptr<const std::vector<std::uint8_t>> bytes, const std::string& name,
        std::string& error, VideoCodecModule& module);

    const VideoInfo& info() const { return _codec->info(); }
    const std::string& name() const { return _name; }

    // The whole sound track as one clip; null without an audio stream or when it does not
    // decode (then `error` says why).
    std::shared_ptr<AudioClip> DecodeAudio(std::string& error);

    // The next picture in presentation order into `frame` (its buffer is reused). False at
    // the end of the stream, or on damage with `error` filled.
    bool NextFrame(VideoFrame& frame, std::string& error) {
        return _codec->NextFrame(frame, error);
    }
    // Back to the first picture.
    bool Rewind(std::string& error) { return _codec->Rewind(error); }
    // Frees the buffer pictures are converted in until the next one is asked for: a
    // video prepared ahead of its showing would otherwise hold a picture's worth of it.
    void ReleaseScratch() { _codec->ReleaseScratch(); }

  private:
    VideoDecoder(std::string name, std::unique_ptr<VideoCodec> codec);

    std::string _name;
    std::unique_ptr<VideoCodec> _codec;
};

}  // namespace orbitune
