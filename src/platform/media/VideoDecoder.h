#pragma once

#include "platform/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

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

// Demuxes and decodes one video held in memory with libavformat and libavcodec; the
// pictures come out as RGBA (libswscale) at the stream's size, the sound as 44.1 kHz
// stereo 16-bit PCM (libswresample). Never opens a file or an address itself. Not
// thread-safe: one thread uses one decoder at a time.
//
// A video is refused, with the reason in the error, when the bytes are not a container
// FFmpeg knows, hold no video stream or one it cannot decode, have a picture larger than
// kMaxSide, or are cut short (fewer packets than the container's own index lists).
class VideoDecoder {
  public:
    static constexpr int kMaxSide = 4096;
    static constexpr int kAudioRate = 44100;

    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Null with `error` filled (naming `name`) when the bytes are not a usable video.
    static std::unique_ptr<VideoDecoder> Open(
        std::shared_ptr<const std::vector<std::uint8_t>> bytes, const std::string& name,
        std::string& error);

    const VideoInfo& info() const { return _info; }
    const std::string& name() const { return _name; }

    // The whole sound track as one clip; null without an audio stream or when it does not
    // decode (then `error` says why).
    std::shared_ptr<AudioClip> DecodeAudio(std::string& error);

    // The next picture in presentation order into `frame` (its buffer is reused). False at
    // the end of the stream, or on damage with `error` filled.
    bool NextFrame(VideoFrame& frame, std::string& error);
    // Back to the first picture.
    bool Rewind(std::string& error);
    // Frees the buffer pictures are converted in until the next one is asked for: a
    // video prepared ahead of its showing would otherwise hold a picture's worth of it.
    void ReleaseScratch();

  private:
    struct Memory;
    VideoDecoder() = default;

    bool OpenDemuxer(std::string& error);
    bool OpenVideoCodec(std::string& error);
    bool CheckComplete(std::string& error);
    bool ConvertPicture(VideoFrame& frame, std::string& error);

    std::string _name;
    std::shared_ptr<const std::vector<std::uint8_t>> _bytes;
    std::unique_ptr<Memory> _memory;
    AVFormatContext* _format = nullptr;
    AVCodecContext* _video = nullptr;
    AVFrame* _picture = nullptr;
    AVPacket* _packet = nullptr;
    SwsContext* _scaler = nullptr;
    std::uint8_t* _rgba[4] = {};
    int _rgbaStride[4] = {};
    int _videoStream = -1;
    int _audioStream = -1;
    bool _draining = false;
    VideoInfo _info;
};

}  // namespace orbitune
