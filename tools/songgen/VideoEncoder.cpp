/*
 * Encodes pictures and stereo sound into an MP4 through FFmpeg. EncodeMp4 opens both codecs,
 * describes them to the muxer, opens the file and writes the header, then sends the pictures, the
 * sound and the trailer in that order. One Encoder object holds the contexts and a packet shared
 * by both streams, and releases them on every return. Its Drain carries finished packets from a
 * codec to the muxer, and each codec is flushed before the trailer.
 */
#include "VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>

namespace orbitune::songgen {
namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Owns the contexts and the packet. The two streams belong to the format context and are freed
// with it.
struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = av_packet_alloc();

    ~Encoder() {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // The format context does not close the file it writes to, so that is done first,
            // while the handle can still be reached.
            if (format->pb) {
                avio_closep(&format->pb);
            }
            avformat_free_context(format);
        }
        av_packet_free(&packet);
    }

    // Moves packets to the muxer until the codec wants more input (EAGAIN) or has been flushed
    // completely (EOF); both count as success.
    bool Drain(AVCodecContext* codec, AVStream* stream, std::string& error) {
        for (;;) {
            int code = avcodec_receive_packet(codec, packet);
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
                return true;
            }
            if (code < 0) {
                error = "encoding failed: " + AvError(code);
                return false;
            }
            // The codec counts in its own time base, but the muxer may pick another for the
            // stream. At 30 fps with a stream base of 1/15360, picture 2 becomes 1024.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves it blank, so the same packet can
            // be filled again without an unref.
            code = av_interleaved_write_frame(format, packet);
            if (code < 0) {
                error = "writing failed: " + AvError(code);
                return false;
            }
        }
    }
};

}  // namespace

bool EncodeMp4(const VideoClip& clip, const std::string& path, int videoBitRate,
               std::string& error) {
    Encoder e;
    if (avformat_alloc_output_context2(&e.format, nullptr, "mp4", path.c_str()) < 0) {
        error = "no mp4 muxer";
        return false;
    }
    e.format->flags |= AVFMT_FLAG_BITEXACT;
    // Every packet is written before the trailer; wait for both streams to interleave.
    e.format->max_interleave_delta = 0;

    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!videoCodec || !audioCodec) {
        error = "the mpeg4 or aac encoder is missing";
        return false;
    }
    e.video = avcodec_alloc_context3(videoCodec);
    e.video->width = clip.width;
    e.video->height = clip.height;
    e.video->time_base = AVRational{1, clip.fps};
    e.video->framerate = AVRational{clip.fps, 1};
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    e.video->bit_rate = videoBitRate;
    e.video->gop_size = clip.fps;
    // Without B-frames the packets leave the encoder in display order.
    e.video->max_b_frames = 0;
    e.video->thread_count = 1;
    // MP4 keeps the codec setup in its own header and not in the packets, so the global header
    // flag must be set before the codec opens.
    e.video->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(e.video, videoCodec, nullptr);
    if (code < 0) {
        error = "the video encoder did not open: " + AvError(code);
        return false;
    }
    e.videoStream = avformat_new_stream(e.format, nullptr);
    // Copied after opening, because the setup data that goes into the file header is created by
    // avcodec_open2.
    avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
    e.videoStream->time_base = e.video->time_base;

    e.audio = avcodec_alloc_context3(audioCodec);
    e.audio->sample_rate = clip.sampleRate;
    e.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&e.audio->ch_layout, &stereo);
    e.audio->bit_rate = 64000;
    e.audio->time_base = AVRational{1, clip.sampleRate};
    e.audio->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
    code = avcodec_open2(e.audio, audioCodec, nullptr);
    if (code < 0) {
        error = "the audio encoder did not open: " + AvError(code);
        return false;
    }
    e.audioStream = avformat_new_stream(e.format, nullptr);
    avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
    e.audioStream->time_base = e.audio->time_base;

    code = avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) {
        error = "cannot write " + path + ": " + AvError(code);
        return false;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    av_dict_set(&options, "fflags", "+bitexact", 0);
    code = avformat_write_header(e.format, &options);
    // The header call leaves unused options in the dictionary, so it is freed before the result is
    // checked.
    av_dict_free(&options);
    if (code < 0) {
        error = "the header did not write: " + AvError(code);
        return false;
    }

    // Width and height stay the same; this converts the colours and halves the chroma resolution.
    SwsContext* scaler = sws_getContext(
        clip.width, clip.height, AV_PIX_FMT_RGB24, clip.width, clip.height, AV_PIX_FMT_YUV420P,
        SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = clip.width;
    picture->height = clip.height;
    av_frame_get_buffer(picture, 0);
    bool ok = true;
    for (size_t i = 0; ok && i < clip.frames.size(); ++i) {
        // The encoder may still hold a reference to the previous picture's buffer; this gives a
        // fresh one in that case, so the scaler does not overwrite it.
        av_frame_make_writable(picture);
        const std::uint8_t* source[1] = {clip.frames[i].data()};
        // Rows are packed at three bytes per pixel with no padding: a width of 64 gives 192.
        const int strides[1] = {clip.width * 3};
        sws_scale(scaler, source, strides, 0, clip.height, picture->data, picture->linesize);
        picture->pts = static_cast<std::int64_t>(i);
        ok = avcodec_send_frame(e.video, picture) >= 0 && e.Drain(e.video, e.videoStream, error);
    }
    av_frame_free(&picture);
    sws_freeContext(scaler);
    // A null frame marks the end of input, after which Drain collects what the encoder was holding
    // back.
    ok = ok && avcodec_send_frame(e.video, nullptr) >= 0 && e.Drain(e.video, e.videoStream, error);

    AVFrame* sound = av_frame_alloc();
    const int chunk = e.audio->frame_size > 0 ? e.audio->frame_size : 1024;
    // The shorter channel sets the length.
    const auto total = static_cast<int>(std::min(clip.left.size(), clip.right.size()));
    for (int start = 0; ok && start < total; start += chunk) {
        // The unref at the end of each round resets these fields, so they are filled in every
        // time.
        sound->format = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = clip.sampleRate;
        av_channel_layout_copy(&sound->ch_layout, &stereo);
        sound->nb_samples = chunk;
        av_frame_get_buffer(sound, 0);
        auto* left = reinterpret_cast<float*>(sound->data[0]);
        auto* right = reinterpret_cast<float*>(sound->data[1]);
        for (int s = 0; s < chunk; ++s) {
            const int at = start + s;
            // The last chunk is padded with silence. With 2500 samples and chunks of 1024, the
            // third chunk holds 452 samples and 572 zeros.
            left[s] = at < total ? clip.left[static_cast<size_t>(at)] : 0.0f;
            right[s] = at < total ? clip.right[static_cast<size_t>(at)] : 0.0f;
        }
        // Counted in samples, to match the audio time base of one over the sample rate.
        sound->pts = start;
        ok = avcodec_send_frame(e.audio, sound) >= 0 && e.Drain(e.audio, e.audioStream, error);
        av_frame_unref(sound);
    }
    av_frame_free(&sound);
    ok = ok && avcodec_send_frame(e.audio, nullptr) >= 0 && e.Drain(e.audio, e.audioStream, error);
    if (!ok) {
        // Drain describes its own failures, but a refused send leaves no text.
        if (error.empty()) {
            error = "encoding failed";
        }
        return false;
    }
    code = av_write_trailer(e.format);
    if (code < 0) {
        error = "the index did not write: " + AvError(code);
        return false;
    }
    return true;
}

}  // namespace orbitune::songgen
