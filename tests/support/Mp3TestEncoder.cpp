/*
 * Makes MP3 test data in memory: a sine is generated as 16-bit PCM and run through libmp3lame.
 * EncodeSineMp3 chains the two steps, while EncodeMp3 also takes PCM from elsewhere. Each encode
 * owns one LAME handle, closed on the normal path and before each error it throws, and the LAME
 * tag is written over the start of the stream once encoding has finished.
 */
#include "support/Mp3TestEncoder.h"

#include <lame/lame.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace orbitune::test {

std::vector<int16_t> MakeSine(double frequency, double amplitude, int64_t frames, int sampleRate,
                              int channels) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i) {
        // At 441 Hz and 44100 samples per second a cycle takes 100 frames, so frame 25 is the
        // first peak. Scaling by 32767 keeps amplitude 1 within int16_t.
        double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate;
        auto value = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(phase)));
        for (int c = 0; c < channels; ++c) {
            pcm[static_cast<size_t>(i * channels + c)] = value;
        }
    }
    return pcm;
}

std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& interleaved,
                               const Mp3EncodeOptions& options) {
    lame_global_flags* lame = lame_init();
    if (lame == nullptr) {
        throw std::runtime_error("lame_init failed");
    }
    lame_set_in_samplerate(lame, options.sampleRate);
    lame_set_out_samplerate(lame, options.sampleRate);
    lame_set_num_channels(lame, options.channels);
    lame_set_mode(lame, options.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, options.bitrateKbps);
    lame_set_bWriteVbrTag(lame, options.writeLameTag ? 1 : 0);
    // With no automatic ID3 tag the stream begins with the LAME tag frame, which the overwrite at
    // the start of the output relies on.
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_init_params failed");
    }

    const int frames = static_cast<int>(interleaved.size()) / options.channels;
    // LAME's worst-case size plus 16384 bytes of room for the flush: 44100 frames give 55125 +
    // 7200 + 16384 = 78709 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(1.25 * frames + 7200 + 16384));
    std::vector<int16_t> pcm = interleaved;  // lame takes non-const buffers
    int written = 0;
    if (options.channels == 1) {
        // The interleaved call expects two channels, so mono goes through the planar one with the
        // same buffer as left and right.
        written = lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, out.data(),
                                     static_cast<int>(out.size()));
    } else {
        written = lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(),
                                                 static_cast<int>(out.size()));
    }
    if (written < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_encode_buffer failed");
    }
    int flushed =
        lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size()) - written);
    if (flushed < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_encode_flush failed");
    }
    out.resize(static_cast<size_t>(written + flushed));

    if (options.writeLameTag) {
        // LAME left an empty tag frame at the start of the stream; put the final one there.
        std::vector<uint8_t> tag(8192);
        // The tag is complete only after the flush and needs the handle still open. A result
        // larger than the buffer is the size LAME wanted, with nothing copied.
        size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
        if (tagSize == 0 || tagSize > tag.size() || tagSize > out.size()) {
            lame_close(lame);
            throw std::runtime_error("lame_get_lametag_frame failed");
        }
        std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagSize), out.begin());
    }
    lame_close(lame);
    return out;
}

std::vector<uint8_t> EncodeSineMp3(double seconds, const Mp3EncodeOptions& options) {
    auto frames = static_cast<int64_t>(std::llround(seconds * options.sampleRate));
    return EncodeMp3(MakeSine(440.0, 0.5, frames, options.sampleRate, options.channels), options);
}

}  // namespace orbitune::test
