/*
 * Encodes stereo float audio to MP3 with LAME and measures an MP3 file by decoding it with mpg123.
 * Encoding feeds the audio in chunks, flushes the encoder and only then fills in the tag frame at
 * the front, an order that LAME depends on. Both libraries' handles sit in unique pointers, so
 * each early error return still releases them.
 */
#include "Mp3Encoder.h"

#include "Dsp.h"

#include <lame/lame.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace orbitune::songgen {

namespace {

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

struct Mpg123Deleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

}  // namespace

std::vector<uint8_t> EncodeMp3(const StereoBuffer& audio, const Mp3Settings& settings,
                               std::string& error) {
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) {
        error = "lame_init failed";
        return {};
    }
    lame_global_flags* gf = lame.get();
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, settings.bitrateKbps);
    lame_set_quality(gf, settings.quality);
    lame_set_bWriteVbrTag(gf, 1);  // reserves the first frame for the LAME tag
    if (lame_init_params(gf) < 0) {
        error = "lame_init_params rejected the settings";
        return {};
    }

    std::vector<uint8_t> out;
    constexpr int kChunk = 8192;
    // LAME's worst case for one call is 1.25 times the samples plus 7200 bytes, here 10240 + 7200
    // = 17440. A larger chunk needs a larger buffer.
    std::vector<unsigned char> buffer(static_cast<size_t>(kChunk * 5 / 4 + 7200));
    const int64_t frames = audio.Frames();
    // Both channels are read at the same offsets, so left and right must each hold the full number
    // of frames.
    for (int64_t at = 0; at < frames; at += kChunk) {
        const int n = static_cast<int>(std::min<int64_t>(kChunk, frames - at));
        const int written =
            lame_encode_buffer_ieee_float(gf, audio.left.data() + at, audio.right.data() + at, n,
                                          buffer.data(), static_cast<int>(buffer.size()));
        if (written < 0) {
            error = "lame_encode_buffer_ieee_float failed with " + std::to_string(written);
            return {};
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    // LAME holds samples back between calls; without the flush the end of the song would be lost.
    const int flushed = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
    if (flushed < 0) {
        error = "lame_encode_flush failed with " + std::to_string(flushed);
        return {};
    }
    out.insert(out.end(), buffer.begin(), buffer.begin() + flushed);

    // The tag frame knows the final frame count, delay and padding only now.
    unsigned char tag[2880];
    const size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof(tag));
    if (tagSize == 0 || tagSize > out.size()) {
        error = "lame_get_lametag_frame gave no tag";
        return {};
    }
    // Overwrites the placeholder frame reserved at the start of the stream. Inserting the tag
    // instead would leave the placeholder in as an extra frame.
    std::memcpy(out.data(), tag, tagSize);
    return out;
}

// Reads the whole file to count frames and find the loudest sample. `ok` is set only after a clean
// end of stream; on an error, the figures gathered so far stay in the result next to the message.
Mp3Probe ProbeMp3(const std::string& path) {
    Mp3Probe probe;
    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Deleter> handle(mpg123_new(nullptr, &status));
    if (!handle) {
        probe.error = "mpg123_new failed";
        return probe;
    }
    mpg123_handle* mh = handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Clears the accepted output formats so that the next call leaves just one rate and encoding,
    // 32-bit float. The read loop treats the bytes as floats and depends on this.
    mpg123_format_none(mh);
    mpg123_format(mh, kSampleRate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
        probe.error = std::string("cannot open: ") + mpg123_strerror(mh);
        return probe;
    }
    int encoding = 0;
    if (mpg123_getformat(mh, &probe.rate, &probe.channels, &encoding) != MPG123_OK) {
        probe.error = std::string("no format: ") + mpg123_strerror(mh);
        return probe;
    }
    std::vector<float> samples(16384);
    for (;;) {
        size_t done = 0;
        status = mpg123_read(mh, samples.data(), samples.size() * sizeof(float), &done);
        const size_t count = done / sizeof(float);
        for (size_t i = 0; i < count; ++i) {
            probe.peak = std::max(probe.peak, static_cast<double>(std::abs(samples[i])));
        }
        // Samples are interleaved, so 16384 of them in stereo are 8192 frames. This runs before
        // the status check, so data delivered with the final status is counted too.
        probe.frames += static_cast<int64_t>(count) / std::max(probe.channels, 1);
        if (status == MPG123_DONE) {
            break;
        }
        // A format notice is not an error, and reading simply goes on.
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
            probe.error = std::string("decode error: ") + mpg123_strerror(mh);
            return probe;
        }
    }
    probe.ok = true;
    return probe;
}

}  // namespace orbitune::songgen
