#include "platform/AudioClip.h"
#include "platform/AudioClipReader.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/media/AudioDecoder.h"
#include "support/Mp3TestEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

using namespace orbitune;
using namespace orbitune::test;

namespace {

// A rising tone under noise: no stretch of it repeats, so a read from the wrong frame
// cannot match by chance.
std::vector<int16_t> Music(double seconds, int rate, int channels) {
    const auto frames = static_cast<int64_t>(seconds * rate);
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    std::mt19937 noise(11);
    std::uniform_int_distribution<int> grain(-2000, 2000);
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double tone = std::sin(2.0 * std::numbers::pi * (150.0 * t + 90.0 * t * t));
        for (int c = 0; c < channels; ++c) {
            const double value = 12000.0 * tone * (c == 0 ? 1.0 : 0.6) + grain(noise);
            pcm[static_cast<size_t>(i * channels + c)] = static_cast<int16_t>(std::lround(value));
        }
    }
    return pcm;
}

struct StreamCase {
    const char* label;
    double seconds;
    Mp3EncodeOptions options;
};

const StreamCase kStreams[] = {
    {"44.1 kHz stereo, 128 kbps", 7.3, {44100, 2, 128, true}},
    {"48 kHz stereo, 192 kbps", 4.1, {48000, 2, 192, true}},
    // Low bit rates keep a frame's bit reservoir in several frames before it (frames this
    // small have no room for the LAME tag).
    {"22.05 kHz mono, 32 kbps", 6.0, {22050, 1, 32, false}},
    {"no LAME tag", 3.2, {44100, 2, 128, false}},
};

struct Pair {
    std::shared_ptr<AudioClip> decoded;
    std::shared_ptr<AudioClip> compressed;
};

Pair DecodeBoth(const StreamCase& c) {
    const std::vector<uint8_t> mp3 =
        EncodeMp3(Music(c.seconds, c.options.sampleRate, c.options.channels), c.options);
    DecodeResult decoded = AudioDecoder::DecodeMp3(mp3, "song.mp3");
    DecodeResult compressed = AudioDecoder::DecodeMp3(mp3, "song.mp3", {}, ClipStorage::Compressed);
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_TRUE(compressed.ok()) << compressed.error;
    return {decoded.clip, compressed.clip};
}

// The values a read from `first` must give: the whole decode's, 0 outside the clip.
std::vector<int16_t> Expected(const AudioClip& clip, int64_t first, size_t values) {
    std::vector<int16_t> out(values, 0);
    const auto data = clip.data();
    for (size_t i = 0; i < values; ++i) {
        const int64_t index = first * clip.channels() + static_cast<int64_t>(i);
        if (index >= 0 && index < static_cast<int64_t>(data.size())) {
            out[i] = data[static_cast<size_t>(index)];
        }
    }
    return out;
}

}  // namespace

TEST(AudioClipReaderTest, ACompressedClipHasTheExactLengthOfTheWholeDecode) {
    for (const StreamCase& c : kStreams) {
        SCOPED_TRACE(c.label);
        const Pair clips = DecodeBoth(c);
        ASSERT_TRUE(clips.decoded && clips.compressed);
        EXPECT_FALSE(clips.decoded->compressed());
        EXPECT_TRUE(clips.compressed->compressed());
        EXPECT_TRUE(clips.compressed->data().empty()) << "no PCM is kept";
        EXPECT_EQ(clips.compressed->samples(), clips.decoded->samples());
        EXPECT_EQ(clips.compressed->frequency(), clips.decoded->frequency());
        EXPECT_EQ(clips.compressed->channels(), clips.decoded->channels());
        EXPECT_DOUBLE_EQ(clips.compressed->length(), clips.decoded->length());
        if (c.options.writeLameTag) {
            EXPECT_EQ(clips.compressed->samples(),
                      static_cast<int64_t>(c.seconds * c.options.sampleRate));
        }
    }
}

// In order, in reads of uneven sizes (as the mixer and the analysis read), every value
// is the whole decode's, and the decoder never has to seek.
TEST(AudioClipReaderTest, ReadingInOrderGivesTheWholeDecodeSampleForSample) {
    for (const StreamCase& c : kStreams) {
        SCOPED_TRACE(c.label);
        const Pair clips = DecodeBoth(c);
        ASSERT_TRUE(clips.decoded && clips.compressed);
        AudioClipReader reader(*clips.compressed);
        const int channels = clips.compressed->channels();
        const int64_t length = clips.compressed->samples();
        const size_t sizes[] = {1, 735, 4096, 513, 16384, 3};
        int64_t frame = 0;
        for (size_t i = 0; frame < length + 100; ++i) {
            const size_t frames = sizes[i % std::size(sizes)];
            std::vector<int16_t> got(frames * static_cast<size_t>(channels));
            reader.Read(frame, got);
            ASSERT_EQ(got, Expected(*clips.decoded, frame, got.size())) << "from frame " << frame;
            frame += static_cast<int64_t>(frames);
        }
        EXPECT_EQ(reader.seeks(), 0);
    }
}

// Seeks anywhere (the first and last frames, MPEG frame edges, the end, before the start,
// back and forth) land on the exact frame with the whole decode's values.
TEST(AudioClipReaderTest, SeeksLandOnTheExactFrameWithTheWholeDecodesValues) {
    for (const StreamCase& c : kStreams) {
        SCOPED_TRACE(c.label);
        const Pair clips = DecodeBoth(c);
        ASSERT_TRUE(clips.decoded && clips.compressed);
        const int64_t length = clips.compressed->samples();
        const int channels = clips.compressed->channels();
        std::vector<int64_t> targets = {
            0,          1,          575,         576,           1151, 1152,        1153,
            length / 2, length - 1, length - 50, length - 1152, -300, length + 10, 2};
        std::mt19937 random(5);
        for (int i = 0; i < 40; ++i) {
            targets.push_back(static_cast<int64_t>(random() % static_cast<uint32_t>(length)));
        }
        AudioClipReader reader(*clips.compressed);
        for (const int64_t target : targets) {
            std::vector<int16_t> got(2000 * static_cast<size_t>(channels));
            reader.Read(target, got);
            ASSERT_EQ(got, Expected(*clips.decoded, target, got.size())) << "at frame " << target;
            const int channel = channels - 1;
            EXPECT_EQ(reader.Sample(target, channel), clips.decoded->Sample(target, channel));
        }
        EXPECT_GT(reader.seeks(), 0);
    }
}

// The mixer's wrap of a looping song reads the last frame and then the first.
TEST(AudioClipReaderTest, SamplesAcrossTheLoopPointAreTheWholeDecodes) {
    const Pair clips = DecodeBoth(kStreams[0]);
    ASSERT_TRUE(clips.decoded && clips.compressed);
    const int64_t length = clips.compressed->samples();
    AudioClipReader reader(*clips.compressed);
    for (int round = 0; round < 3; ++round) {
        for (int64_t frame = length - 300; frame < length + 300; ++frame) {
            const int64_t wrapped = frame % length;
            for (int channel = 0; channel < 2; ++channel) {
                ASSERT_EQ(reader.Sample(wrapped, channel), clips.decoded->Sample(wrapped, channel))
                    << "frame " << wrapped;
            }
        }
    }
    EXPECT_EQ(reader.Sample(length, 0), 0.0f);
    EXPECT_EQ(reader.Sample(-1, 0), 0.0f);
    EXPECT_EQ(reader.Sample(10, 2), 0.0f) << "no third channel";
}

// The clip's own Sample and GetData (a spectrum's look back before the play position)
// give the same values for both storages.
TEST(AudioClipReaderTest, TheClipsOwnReadsMatchForBothStorages) {
    const Pair clips = DecodeBoth(kStreams[0]);
    ASSERT_TRUE(clips.decoded && clips.compressed);
    for (int64_t position = 0; position < clips.decoded->samples(); position += 735 * 7) {
        std::vector<float> decoded(2048 * 2 + 1);
        std::vector<float> compressed(decoded.size());
        clips.decoded->GetData(decoded, position - 2048);
        clips.compressed->GetData(compressed, position - 2048);
        ASSERT_EQ(compressed, decoded) << "before frame " << position;
        ASSERT_EQ(clips.compressed->Sample(position, 1), clips.decoded->Sample(position, 1));
    }
}

// The song clock: the device plays a compressed song exactly as the decoded one, frame
// for frame to its end, and a seek lands on the same frame.
TEST(AudioClipReaderTest, TheSongClockIsTheSameForBothStorages) {
    const Pair clips = DecodeBoth(kStreams[0]);
    ASSERT_TRUE(clips.decoded && clips.compressed);
    HeadlessAudioDevice device;
    const AudioVoiceId decoded = device.CreateVoice();
    const AudioVoiceId compressed = device.CreateVoice();
    device.SetClip(decoded, clips.decoded);
    device.SetClip(compressed, clips.compressed);
    device.Play(decoded);
    device.Play(compressed);
    int frames = 0;
    while (device.State(decoded) == VoiceState::Playing && frames < 100000) {
        device.Advance(1.0 / 60.0);
        ++frames;
        ASSERT_EQ(device.PlaybackFrame(compressed), device.PlaybackFrame(decoded));
        ASSERT_EQ(device.State(compressed), device.State(decoded)) << "frame " << frames;
        if (frames == 100) {
            device.Seek(decoded, 123457);
            device.Seek(compressed, 123457);
        }
    }
    EXPECT_EQ(device.State(compressed), VoiceState::Stopped);
    EXPECT_GT(frames, 200);
}

// Where a frame starts at or before `from`.
size_t FrameStartBefore(const std::vector<uint8_t>& mp3, size_t from) {
    for (size_t i = from; i > 0; --i) {
        if (mp3[i] == 0xFF && (mp3[i + 1] & 0xE0) == 0xE0) {
            return i;
        }
    }
    return 0;
}

// A compressed clip is checked as a decoded one is: the same refusals, word for word, and
// the same length for what is accepted (a whole stream's is known from its frames' headers).
TEST(AudioClipReaderTest, StreamsAreCheckedAlikeForBothStorages) {
    const std::vector<uint8_t> tagged = EncodeSineMp3(1.0);
    const std::vector<uint8_t> tagless = EncodeSineMp3(1.3, {44100, 2, 128, false});
    auto cut = [](const std::vector<uint8_t>& bytes, size_t size) {
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size));
    };
    std::vector<uint8_t> glued = tagged;
    glued.insert(glued.end(), tagless.begin(), tagless.end());
    std::vector<uint8_t> damaged = tagged;
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 3000; ++i) {
        damaged[i] ^= 0x5A;
    }
    const std::vector<uint8_t> text = {'<', 'h', 't', 'm', 'l', '>'};
    const std::vector<uint8_t> inputs[] = {
        {},
        text,
        tagged,
        tagless,
        glued,
        damaged,
        cut(tagged, tagged.size() / 2),
        cut(tagged, tagged.size() - 100),
        // A whole frame short: only the tag tells.
        cut(tagged, FrameStartBefore(tagged, tagged.size() - 10)),
        cut(tagless, FrameStartBefore(tagless, tagless.size() / 2)),
        cut(tagless, tagless.size() / 2 + 200),
    };
    for (const auto& bytes : inputs) {
        for (const DecodeLimits limits : {DecodeLimits{}, DecodeLimits{0.5}}) {
            const DecodeResult decoded = AudioDecoder::DecodeMp3(bytes, "s.mp3", limits);
            const DecodeResult compressed =
                AudioDecoder::DecodeMp3(bytes, "s.mp3", limits, ClipStorage::Compressed);
            SCOPED_TRACE(::testing::Message()
                         << bytes.size() << " bytes, cap " << limits.maxSeconds);
            ASSERT_EQ(compressed.ok(), decoded.ok()) << decoded.error << " | " << compressed.error;
            EXPECT_EQ(compressed.error, decoded.error);
            if (decoded.ok()) {
                EXPECT_EQ(compressed.clip->samples(), decoded.clip->samples());
            }
        }
    }
}
