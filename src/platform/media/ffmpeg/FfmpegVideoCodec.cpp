/*
 * Turns a whole video held in memory into RGBA pictures and one run of PCM sound, with FFmpeg
 * reading through custom I/O callbacks. Open works in a fixed order: a demuxer picks the streams,
 * the video decoder is opened from its stream, then a second demuxer counts packets. NextFrame
 * pulls packets through the first demuxer, which holds the playback position, and passes decoded
 * pictures to ConvertPicture. DecodeAudio uses a demuxer of its own, so taking the sound leaves
 * that position alone. The demuxers share one byte buffer; _draining marks that the video decoder
 * has had its last packet, until Rewind clears it.
 */
#include "platform/media/ffmpeg/FfmpegVideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace orbitune {
namespace {

constexpr int kIoBufferSize = 32 * 1024;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A read position over bytes in memory, for a custom AVIOContext.
struct MemoryReader {
    // Borrowed, not owned: FfmpegVideoCodec keeps the buffer alive through _bytes, which is
    // declared before _memory and so is destroyed after it.
    const std::vector<std::uint8_t>* bytes = nullptr;
    std::int64_t position = 0;

    // Copies what is left, up to size bytes, and moves the position on. With 5000 bytes left and
    // 32768 asked for it returns 5000, and the next call returns AVERROR_EOF, the code FFmpeg
    // expects at the end instead of a count of 0.
    static int Read(void* opaque, std::uint8_t* out, int size) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const auto total = static_cast<std::int64_t>(self->bytes->size());
        const std::int64_t left = total - self->position;
        if (left <= 0) {
            return AVERROR_EOF;
        }
        // The minimum is taken in 64 bits because the remainder may not fit an int; the result is
        // at most size, so the cast loses nothing.
        const int count = static_cast<int>(std::min<std::int64_t>(left, size));
        std::memcpy(out, self->bytes->data() + self->position, static_cast<size_t>(count));
        self->position += count;
        return count;
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const auto total = static_cast<std::int64_t>(self->bytes->size());
        // AVSEEK_FORCE is a flag that may be combined with whence, so it is masked off before the
        // comparison.
        switch (whence & ~AVSEEK_FORCE) {
            // A question about the length, not a move: it returns before the position is touched.
            case AVSEEK_SIZE:
                return total;
            case SEEK_SET:
                break;
            case SEEK_CUR:
                offset += self->position;
                break;
            case SEEK_END:
                offset += total;
                break;
            default:
                return -1;
        }
        // The end itself is a valid target. Over 1000 bytes, SEEK_END with offset 0 lands on 1000
        // and the next Read reports the end, while 1001 is refused and the old position stays.
        if (offset < 0 || offset > total) {
            return -1;
        }
        self->position = offset;
        return offset;
    }
};

// A demuxer reading one byte buffer; the buffer must outlive it.
class MemoryDemuxer {
  public:
    // The format context goes first because it still refers to _io. With custom I/O, closing it
    // leaves _io to us, and the buffer is freed through _io->buffer because FFmpeg may have
    // replaced the one allocated in Open.
    ~MemoryDemuxer() {
        if (_format) {
            avformat_close_input(&_format);
        }
        if (_io) {
            av_freep(&_io->buffer);
            avio_context_free(&_io);
        }
    }

    // Call this once per object. _io keeps the address of _reader, so the demuxer must not be
    // copied or moved afterwards. On failure the destructor releases whatever was already made.
    bool Open(const std::vector<std::uint8_t>& bytes, std::string& error) {
        _reader.bytes = &bytes;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
        _io = avio_alloc_context(buffer, kIoBufferSize, 0, &_reader, &MemoryReader::Read, nullptr,
                                 &MemoryReader::Seek);
        _format = avformat_alloc_context();
        if (!_io || !_format) {
            error = "out of memory";
            return false;
        }
        // Set before avformat_open_input, so that FFmpeg reads through our callbacks; the name
        // passed to it is null.
        _format->pb = _io;
        _format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Only containers are probed from memory; nothing may name a file or protocol.
        int code = avformat_open_input(&_format, nullptr, nullptr, nullptr);
        // On failure avformat_open_input has already freed the context and set _format to null, so
        // the destructor then skips closing it.
        if (code < 0) {
            error = "not a video container (" + AvError(code) + ")";
            return false;
        }
        // Reads some packets ahead to fill in stream details that the header may lack. FFmpeg
        // keeps those packets and av_read_frame still returns them, so no pictures are lost.
        code = avformat_find_stream_info(_format, nullptr);
        if (code < 0) {
            error = "the streams cannot be read (" + AvError(code) + ")";
            return false;
        }
        return true;
    }

    AVFormatContext* format() const { return _format; }

  private:
    MemoryReader _reader;
    AVIOContext* _io = nullptr;
    AVFormatContext* _format = nullptr;
};

// FFmpeg's free functions take the address of a pointer and null it. Here that clears just the
// deleter's own copy, which is enough because unique_ptr drops its pointer itself. The three
// deleters below work the same way.
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
struct ResamplerDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;

// Finds, configures and opens the decoder for one stream, for pictures and sound alike. The
// stream's parameters must be copied in before avcodec_open2, since many decoders need the setup
// data they carry. Returns null with error set on failure.
CodecPtr OpenCodec(const AVStream& stream, std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
        error = std::string("no decoder for ") + avcodec_get_name(stream.codecpar->codec_id);
        return nullptr;
    }
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) {
        error = "the codec parameters are unusable";
        return nullptr;
    }
    // Decoding runs on a worker of its own already; one thread per decoder keeps two
    // players from fighting over the cores.
    context->thread_count = 1;
    int code = avcodec_open2(context.get(), codec, nullptr);
    if (code < 0) {
        error = std::string("the ") + codec->name + " decoder did not open (" + AvError(code) + ")";
        return nullptr;
    }
    return context;
}

}  // namespace

// Keeps the demuxer and its FFmpeg types out of the header. The codec's destructor has to be
// defined after this point, where the type is complete.
struct FfmpegVideoCodec::Memory {
    MemoryDemuxer demuxer;
};

// Works on a half-built codec too, since these calls accept null. The decoder is freed here,
// before _memory closes the container as a member, and _format is not freed because it belongs to
// that demuxer.
FfmpegVideoCodec::~FfmpegVideoCodec() {
    av_freep(&_rgba[0]);
    sws_freeContext(_scaler);
    av_packet_free(&_packet);
    av_frame_free(&_picture);
    avcodec_free_context(&_video);
}

std::unique_ptr<VideoCodec> FfmpegVideoCodec::Open(
    std::shared_ptr<const std::vector<std::uint8_t>> bytes, const std::string& name,
    std::string& error) {
    // Our own log line names what is wrong with a video; FFmpeg's would repeat it.
    static std::once_flag quiet;
    // The level is global to the FFmpeg libraries in this process, so it also applies to other
    // code that uses them.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    std::unique_ptr<FfmpegVideoCodec> decoder(new FfmpegVideoCodec());
    decoder->_name = name;
    // Must be stored before OpenDemuxer, which hands the demuxer a reference to this very buffer.
    decoder->_bytes = std::move(bytes);
    std::string why;
    if (!decoder->_bytes || decoder->_bytes->empty()) {
        why = "the body is empty";
    } else if (!decoder->OpenDemuxer(why) || !decoder->OpenVideoCodec(why) ||
               !decoder->CheckComplete(why)) {
        // why is set
    }
    if (!why.empty()) {
        error = "Video " + name + " cannot be played: " + why;
        return nullptr;
    }
    return decoder;
}

bool FfmpegVideoCodec::OpenDemuxer(std::string& error) {
    _memory = std::make_unique<Memory>();
    if (!_memory->demuxer.Open(*_bytes, error)) {
        return false;
    }
    _format = _memory->demuxer.format();
    _videoStream = av_find_best_stream(_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (_videoStream < 0) {
        error = "there is no video stream";
        return false;
    }
    // Passing the video stream asks FFmpeg to prefer sound from the same programme. A negative
    // result is not an error: the video simply has no sound, and hasAudio becomes false.
    _audioStream = av_find_best_stream(_format, AVMEDIA_TYPE_AUDIO, -1, _videoStream, nullptr, 0);
    for (unsigned i = 0; i < _format->nb_streams; ++i) {
        if (static_cast<int>(i) != _videoStream) {
            // The demuxer drops these packets itself, so NextFrame does not have to read through
            // the sound. It affects this demuxer alone; CheckComplete and DecodeAudio open their
            // own.
            _format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    return true;
}

bool FfmpegVideoCodec::OpenVideoCodec(std::string& error) {
    const AVStream& stream = *_format->streams[_videoStream];
    const int width = stream.codecpar->width;
    const int height = stream.codecpar->height;
    // Checked before the decoder is opened. The accepted size also becomes the fixed output size
    // to which ConvertPicture scales.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "its picture of " + std::to_string(width) + "x" + std::to_string(height) +
                " is not a usable size";
        return false;
    }
    CodecPtr codec = OpenCodec(stream, error);
    if (!codec) {
        return false;
    }
    _video = codec.release();
    _picture = av_frame_alloc();
    _packet = av_packet_alloc();
    _info.width = width;
    _info.height = height;
    // The base rate is preferred to the average, and 30 is used when neither gives a valid
    // fraction. A rate of 30000/1001 becomes about 29.97.
    AVRational rate = stream.r_frame_rate.num > 0 ? stream.r_frame_rate : stream.avg_frame_rate;
    _info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    // The two durations use different units. A stream duration of 153600 with a time base of
    // 1/15360 is 10 seconds, as is a container duration of 10000000 divided by AV_TIME_BASE.
    if (stream.duration > 0) {
        _info.duration = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    } else if (_format->duration > 0) {
        _info.duration = static_cast<double>(_format->duration) / AV_TIME_BASE;
    }
    _info.frameCount = stream.nb_frames;
    _info.hasAudio = _audioStream >= 0;
    return _picture && _packet;
}

// Needs _videoStream and _info from the steps before it. Using a separate demuxer leaves the
// playback position at the start and also counts the streams that the first one discards.
bool FfmpegVideoCodec::CheckComplete(std::string& error) {
    // A second reader walks every packet: a cut download leaves the container's index
    // promising more than there is.
    MemoryDemuxer scan;
    if (!scan.Open(*_bytes, error)) {
        return false;
    }
    PacketPtr packet(av_packet_alloc());
    std::vector<std::int64_t> counts(scan.format()->nb_streams, 0);
    int code = 0;
    while ((code = av_read_frame(scan.format(), packet.get())) >= 0) {
        if (packet->stream_index >= 0 && packet->stream_index < static_cast<int>(counts.size()) &&
            packet->size > 0) {
            ++counts[static_cast<size_t>(packet->stream_index)];
        }
        av_packet_unref(packet.get());
    }
    if (code != AVERROR_EOF) {
        error = "its packets cannot be read (" + AvError(code) + ")";
        return false;
    }
    for (unsigned i = 0; i < scan.format()->nb_streams; ++i) {
        // Zero means the container states no count, so such a stream is not checked. With 300
        // promised and 180 counted, the video is refused as having 180 of 300 packets.
        const std::int64_t promised = scan.format()->streams[i]->nb_frames;
        if (promised > 0 && counts[i] < promised) {
            error = "it is cut short (stream " + std::to_string(i) + " has " +
                    std::to_string(counts[i]) + " of " + std::to_string(promised) + " packets)";
            return false;
        }
    }
    if (counts[static_cast<size_t>(_videoStream)] == 0) {
        error = "its video stream holds no pictures";
        return false;
    }
    // Without a stated count, the packets found in the video stream stand in for the number of
    // pictures.
    if (_info.frameCount <= 0) {
        _info.frameCount = counts[static_cast<size_t>(_videoStream)];
    }
    return true;
}

// Decodes the whole sound track in one call, replacing what pcm held. A video without sound
// returns false and leaves error untouched, so false alone does not mean failure.
bool FfmpegVideoCodec::DecodeAudio(std::vector<std::int16_t>& pcm, std::string& error) {
    pcm.clear();
    if (_audioStream < 0) {
        return false;
    }
    MemoryDemuxer demuxer;
    if (!demuxer.Open(*_bytes, error)) {
        return false;
    }
    // The index found by the first demuxer is used again here, because both parse the same bytes.
    const AVStream& stream = *demuxer.format()->streams[_audioStream];
    CodecPtr codec = OpenCodec(stream, error);
    if (!codec) {
        return false;
    }
    SwrContext* raw = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, kAudioRate, &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(raw) < 0) {
        swr_free(&raw);
        error = "the sound cannot be converted";
        return false;
    }
    ResamplerPtr resampler(raw);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    // Takes the frames the decoder has ready and appends them as interleaved stereo, two values
    // per sample. If room is 1000 and 941 samples are made, pcm grows by 2000 values and is
    // trimmed back to 1882 new ones.
    auto drain = [&]() {
        while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            const int room = swr_get_out_samples(resampler.get(), frame->nb_samples);
            const size_t start = pcm.size();
            pcm.resize(start + static_cast<size_t>(room) * 2);
            std::uint8_t* out = reinterpret_cast<std::uint8_t*>(pcm.data() + start);
            const int made = swr_convert(resampler.get(), &out, room,
                                         const_cast<const std::uint8_t**>(frame->extended_data),
                                         frame->nb_samples);
            pcm.resize(start + static_cast<size_t>(std::max(made, 0)) * 2);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(demuxer.format(), packet.get()) >= 0) {
        if (packet->stream_index == _audioStream) {
            if (avcodec_send_packet(codec.get(), packet.get()) >= 0) {
                drain();
            }
        }
        av_packet_unref(packet.get());
    }
    // A null packet marks the end of input, which makes the decoder give up the frames it was
    // still holding.
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    // What the resampler still holds.
    for (;;) {
        const size_t start = pcm.size();
        // A null input flushes the resampler in steps of 4096 samples. With 100 left, the first
        // pass keeps 200 values; the next makes none, trims its room away and ends the loop.
        pcm.resize(start + 4096 * 2);
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(pcm.data() + start);
        const int made = swr_convert(resampler.get(), &out, 4096, nullptr, 0);
        pcm.resize(start + static_cast<size_t>(std::max(made, 0)) * 2);
        if (made <= 0) {
            break;
        }
    }
    if (pcm.empty()) {
        error = "Video " + _name + ": its sound track decodes to nothing";
        return false;
    }
    return true;
}

bool FfmpegVideoCodec::ConvertPicture(VideoFrame& frame, std::string& error) {
    // The scaler is reused while the picture's size and format stay the same and is rebuilt when
    // they change, so output keeps the size in _info even if the stream changes partway.
    _scaler = sws_getCachedContext(
        _scaler, _picture->width, _picture->height, static_cast<AVPixelFormat>(_picture->format),
        _info.width, _info.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!_scaler) {
        error = "Video " + _name + ": its pictures cannot be converted";
        return false;
    }
    // swscale's vector code may write past the end of a row: it converts into a padded,
    // aligned picture of its own, copied out row by row.
    if (!_rgba[0]) {
        if (av_image_alloc(_rgba, _rgbaStride, _info.width, _info.height, AV_PIX_FMT_RGBA, 64) <
            0) {
            error = "Video " + _name + ": out of memory for its pictures";
            return false;
        }
    }
    sws_scale(_scaler, _picture->data, _picture->linesize, 0, _picture->height, _rgba, _rgbaStride);
    const size_t rowBytes = static_cast<size_t>(_info.width) * 4;
    frame.rgba.resize(rowBytes * static_cast<size_t>(_info.height));
    // Source rows are padded to 64 bytes while frame.rgba is packed. At a width of 854 a row holds
    // 3416 bytes but the stride is 3456, so one single copy would skew the picture.
    for (int row = 0; row < _info.height; ++row) {
        std::memcpy(frame.rgba.data() + static_cast<size_t>(row) * rowBytes,
                    _rgba[0] + static_cast<std::ptrdiff_t>(row) * _rgbaStride[0], rowBytes);
    }
    const AVStream& stream = *_format->streams[_videoStream];
    std::int64_t pts = _picture->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
        pts = 0;
    }
    const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    // Times count from the stream's own start: a timestamp of 4000 with a start of 1000 and a time
    // base of 1/1000 gives 3.0 seconds. Timestamps before the start are held at 0.
    frame.time = std::max(0.0, static_cast<double>(pts - start) * av_q2d(stream.time_base));
    return true;
}

// Asks the decoder for a picture first and feeds it a packet only when it wants more, since one
// picture may need several packets. The end of the video returns false without writing error,
// which is how a caller tells it from a failure.
bool FfmpegVideoCodec::NextFrame(VideoFrame& frame, std::string& error) {
    for (;;) {
        int code = avcodec_receive_frame(_video, _picture);
        if (code >= 0) {
            bool ok = ConvertPicture(frame, error);
            av_frame_unref(_picture);
            return ok;
        }
        if (code == AVERROR_EOF) {
            return false;
        }
        if (code != AVERROR(EAGAIN)) {
            error = "Video " + _name + ": a picture does not decode (" + AvError(code) + ")";
            return false;
        }
        if (_draining) {
            return false;
        }
        code = av_read_frame(_format, _packet);
        if (code == AVERROR_EOF) {
            // The decoder may still hold delayed pictures when the packets run out. The null
            // packet releases them, and the loop goes on until the decoder reports its end.
            _draining = true;
            avcodec_send_packet(_video, nullptr);
            continue;
        }
        if (code < 0) {
            error = "Video " + _name + ": its packets cannot be read (" + AvError(code) + ")";
            return false;
        }
        if (_packet->stream_index == _videoStream) {
            code = avcodec_send_packet(_video, _packet);
            if (code < 0 && code != AVERROR(EAGAIN)) {
                av_packet_unref(_packet);
                error = "Video " + _name + ": a packet does not decode (" + AvError(code) + ")";
                return false;
            }
        }
        av_packet_unref(_packet);
    }
}

// av_freep also nulls the pointer, so the next ConvertPicture sees that and allocates the picture
// again; decoding can go on after this call.
void FfmpegVideoCodec::ReleaseScratch() {
    av_freep(&_rgba[0]);
}

bool FfmpegVideoCodec::Rewind(std::string& error) {
    // The backward flag settles on a keyframe at or before the start time, from which decoding can
    // begin.
    int code = av_seek_frame(_format, _videoStream,
                             _format->streams[_videoStream]->start_time == AV_NOPTS_VALUE
                                 ? 0
                                 : _format->streams[_videoStream]->start_time,
                             AVSEEK_FLAG_BACKWARD);
    if (code < 0) {
        error = "Video " + _name + ": it cannot be rewound (" + AvError(code) + ")";
        return false;
    }
    // Drops pictures from the old position and takes the decoder out of its end state; without
    // this, it would refuse new packets after a full playback.
    avcodec_flush_buffers(_video);
    _draining = false;
    return true;
}

}  // namespace orbitune

// What the engine looks up after loading the module.
extern "C" __attribute__((visibility("default"))) const orbitune::VideoCodecEntry*
orbitune_video_codec_entry() {
    // Static, so the returned address stays valid after the call, for as long as the module is
    // loaded.
    static const orbitune::VideoCodecEntry entry{orbitune::VideoCodecEntry::kVersion,
                                                 &orbitune::FfmpegVideoCodec::Open};
    return &entry;
}
