#pragma once

#include "platform/media/VideoCodec.h"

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

// Demuxes and decodes one video held in memory with libavformat and libavcodec; the
// pictures come out as RGBA (libswscale) at the stream's size, the sound as 44.1 kHz
// stereo 16-bit PCM (libswresample). Never opens a file or an address itself. Not
// thread-safe: one thread uses one codec at a time.
//
// A video is refused, with the reason in the error, when the bytes are not a container
// FFmpeg knows, hold no video stream or one it cannot decode, have a picture larger than
// kMaxSide, or are cut short (fewer packets than the container's own index lists).
class FfmpegVideoCodec : public VideoCodec {
  public:
    ~FfmpegVideoCodec() override;
    FfmpegVideoCodec(const FfmpegVideoCodec&) = delete;
    FfmpegVideoCodec& operator=(const FfmpegVideoCodec&) = delete;

    // Null with `error` filled (naming `name`) when the bytes are not a usable video.
    static std::unique_ptr<VideoCodec> Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                            const std::string& name, std::string& error);

    const VideoInfo& info() const override { return _info; }
    bool DecodeAudio(std::vector<std::int16_t>& pcm, std::string& error) override;
    bool NextFrame(VideoFrame& frame, std::string& error) override;
    bool Rewind(std::string& error) override;
    void ReleaseScratch() override;

  private:
    struct Memory;
    FfmpegVideoCodec() = default;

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
