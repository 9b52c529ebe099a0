/*
 * Encodes small MP3 streams in memory, decodes them and checks the clip or the exact error text
 * that comes back. The synchronous tests cover length, alignment, tags, limits and damaged input.
 * The asynchronous ones follow a decode from the worker to the dispatcher, where an op completes
 * once the main thread drains. That handover fixes an order the tests keep: the dispatcher is
 * created before the decoder and outlives it.
 */
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/media/AudioDecoder.h"
#include "support/Mp3TestEncoder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <thread>

using namespace orbitune;
using namespace orbitune::test;

namespace {

// Takes its input by value, so the caller's stream stays whole for the next case. The size must
// not exceed the input's, as resize would then pad with zeros instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// The standard fixes the output of mt19937 for a given seed, so a failing run can be repeated with
// the same bytes. The cast keeps the low eight bits of each number.
std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

std::vector<uint8_t> Text(std::string_view text) {
    return {text.begin(), text.end()};
}

// Builds a real PNG of 64 by 64 RGB pixels, so the decoder is tried on a valid file of another
// format. The pattern varies from byte to byte: index 40 gives 280 ^ 1 = 281, stored as 25.
std::vector<uint8_t> PngPicture() {
    std::vector<uint8_t> pixels(64 * 64 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // Appends instead of assigning, so the result is right however many pieces the writer
            // delivers the file in.
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            auto* bytes = static_cast<uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, 64, 64, 3, pixels.data(), 64 * 3);
    return png;
}

// Waits (in real time) until a worker has handed something to the dispatcher.
bool WaitForPending(const MainThreadDispatcher& dispatcher, size_t count) {
    // Gives up after 20 seconds and returns false, so a stuck worker fails the test instead of
    // hanging it. Nothing is drained here, which lets callers check that their ops are still open.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (dispatcher.Pending() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

// The frames field counts samples per channel, so it does not double for stereo. It is the
// duration times the rate, rounded: 0.7321 s at 44100 Hz is 32285.61, hence 32286.
struct LengthCase {
    double seconds;
    Mp3EncodeOptions options;
    int64_t frames;
};

// MP3 stores sound in frames of fixed size, so a stream rarely ends where the source did: one
// second at 44100 Hz is about 38.3 frames of 1152 samples. An exact match therefore needs the
// padding trimmed, not just the frames counted.
TEST(AudioDecoderTest, LengthIsExactFromTheDecodedFrames) {
    const LengthCase cases[] = {
        {1.0, {44100, 2, 128, true}, 44100},   {60.0, {44100, 2, 128, true}, 2646000},
        {2.5, {48000, 2, 192, true}, 120000},  {1.0, {22050, 1, 64, true}, 22050},
        {0.7321, {44100, 1, 96, true}, 32286},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s at " << c.options.sampleRate);
        DecodeResult result = AudioDecoder::DecodeMp3(EncodeSineMp3(c.seconds, c.options), "a.mp3");
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_TRUE(result.error.empty());
        const AudioClip& clip = *result.clip;
        EXPECT_EQ(clip.name(), "a.mp3");
        EXPECT_EQ(clip.frequency(), c.options.sampleRate);
        EXPECT_EQ(clip.channels(), c.options.channels);
        EXPECT_EQ(clip.samples(), c.frames);
        EXPECT_DOUBLE_EQ(clip.length(), static_cast<double>(c.frames) / c.options.sampleRate);
        // The data is interleaved, so one second of stereo at 44100 Hz holds 88200 values.
        EXPECT_EQ(clip.data().size(), static_cast<size_t>(c.frames * c.options.channels));
    }
}

// A long song made of few bytes must not become hundreds of megabytes of sound.
TEST(AudioDecoderTest, TheDecodeStopsAtTheCapOnLength) {
    const std::vector<std::uint8_t> mp3 = EncodeSineMp3(3.0, {22050, 1, 32, false});
    struct Case {
        double maxSeconds;
        bool ok;
    };
    // Zero means no limit, and a clip exactly as long as the limit still passes. The 2.9 case
    // shows that going over by a tenth of a second is already an error, not a shortened clip.
    for (const Case& c :
         {Case{0.0, true}, Case{3.0, true}, Case{10.0, true}, Case{1.0, false}, Case{2.9, false}}) {
        SCOPED_TRACE(c.maxSeconds);
        DecodeResult result = AudioDecoder::DecodeMp3(mp3, "long.mp3", DecodeLimits{c.maxSeconds});
        EXPECT_EQ(result.ok(), c.ok) << result.error;
        if (!c.ok) {
            EXPECT_EQ(result.error, "long.mp3: MP3 stream is longer than the limit of " +
                                        fmt::format("{}", c.maxSeconds) + " s");
        }
    }
}

// Without the encoder delay removed the audio would come 1105 samples late. A sweep
// does not repeat, so a shifted copy would not match.
TEST(AudioDecoderTest, DecodedAudioLinesUpWithTheSource) {
    const int rate = 44100;
    std::vector<int16_t> sweep(2 * rate);
    for (int i = 0; i < rate; ++i) {
        double t = static_cast<double>(i) / rate;
        // The frequency is the derivative of the phase over 2 pi, 200 + 800t, so the tone climbs
        // from 200 Hz to 1000 Hz within the second.
        double phase = 2.0 * std::numbers::pi * (200.0 * t + 400.0 * t * t);
        // Half of full scale leaves headroom, so the lossy encoding does not push peaks into
        // clipping and add to the error measured below.
        auto value = static_cast<int16_t>(std::lround(0.5 * 32767.0 * std::sin(phase)));
        sweep[static_cast<size_t>(2 * i)] = value;
        sweep[static_cast<size_t>(2 * i + 1)] = value;
    }
    DecodeResult result = AudioDecoder::DecodeMp3(EncodeMp3(sweep), "sweep.mp3");
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.clip->samples(), rate);
    double error = 0.0;
    double energy = 0.0;
    // Both ends are left out, where the codec's start and the padding could disturb the match;
    // 38000 samples remain.
    for (int64_t i = 2000; i < 40000; ++i) {
        double expected = sweep[static_cast<size_t>(2 * i)] / 32768.0;
        error += std::pow(result.clip->Sample(i, 0) - expected, 2);
        energy += expected * expected;
    }
    // Dividing by the energy makes the bound independent of loudness. MP3 is lossy, so equality
    // cannot be asked for; one percent of the energy is an error of about a tenth of the signal's
    // RMS level.
    EXPECT_LT(error / energy, 0.01);
}

TEST(AudioDecoderTest, TagsAroundTheAudioAreSkipped) {
    std::vector<uint8_t> mp3 = EncodeSineMp3(1.0);
    // An ID3v2 tag of 2048 bytes in front, an ID3v1 tag of 128 bytes behind.
    std::vector<uint8_t> id3v2 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x10, 0};
    // The size in the header is synchsafe, seven bits to a byte, so 0x10 in the third of its four
    // bytes means 16 * 128 = 2048. It does not count the ten header bytes, which are added here.
    id3v2.resize(10 + 2048, 0);
    std::vector<uint8_t> id3v1(128, 0);
    std::copy_n("TAG", 3, id3v1.begin());
    mp3.insert(mp3.begin(), id3v2.begin(), id3v2.end());
    mp3.insert(mp3.end(), id3v1.begin(), id3v1.end());

    DecodeResult result = AudioDecoder::DecodeMp3(mp3, "tagged.mp3");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.clip->samples(), 44100);
}

// Two streams glued together: the first one's tag says where its audio ends.
TEST(AudioDecoderTest, FramesPastTheAnnouncedEndAreLeftOut) {
    std::vector<uint8_t> mp3 = EncodeSineMp3(1.0);
    std::vector<uint8_t> second = EncodeSineMp3(0.5);
    mp3.insert(mp3.end(), second.begin(), second.end());
    DecodeResult result = AudioDecoder::DecodeMp3(mp3, "glued.mp3");
    ASSERT_TRUE(result.ok()) << result.error;
    // Decoding both streams to the end would give 44100 + 22050 = 66150 samples.
    EXPECT_EQ(result.clip->samples(), 44100);
}

struct BadInput {
    const char* label;
    std::vector<uint8_t> bytes;
    const char* error;
};

// Rejection must leave a null clip and an error that begins with the given name. The random bytes
// may contain frame sync patterns by chance, and the last case starts like a frame header but
// stops one byte short of the four it needs.
TEST(AudioDecoderTest, BytesThatAreNotAnMp3AreRejected) {
    const BadInput cases[] = {
        {"empty", {}, "song.mp3: MP3 stream is empty"},
        {"random bytes", RandomBytes(100000, 7), "song.mp3: not an MP3 stream"},
        {"html error page",
         Text("<!DOCTYPE html><html><head><title>404 Not Found</title></head>"
              "<body><h1>Not Found</h1><p>The requested URL was not found.</p></body></html>"),
         "song.mp3: not an MP3 stream"},
        {"png picture", PngPicture(), "song.mp3: not an MP3 stream"},
        {"a few bytes", {0xFF, 0xFB, 0x90}, "song.mp3: not an MP3 stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DecodeResult result = AudioDecoder::DecodeMp3(c.bytes, "song.mp3");
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.clip, nullptr);
        EXPECT_EQ(result.error, c.error);
    }
}

// A tagged stream announces its length, so the error can say how much of the whole was found.
// Without a tag there is no total to compare with, and the cut shows by the partial frame at the
// end; the extra 200 bytes put the cut inside a frame.
TEST(AudioDecoderTest, TruncatedStreamsAreRejected) {
    const std::vector<uint8_t> tagged = EncodeSineMp3(1.0);
    const std::vector<uint8_t> tagless = EncodeSineMp3(1.0, {44100, 2, 128, false});
    const BadInput cases[] = {
        {"tagged, half", Cut(tagged, tagged.size() / 2),
         "song.mp3: incomplete MP3 stream (0.47 s of 1.00 s)"},
        {"tagged, inside the last frame", Cut(tagged, tagged.size() - 100),
         "song.mp3: incomplete MP3 stream (0.99 s of 1.00 s)"},
        {"tagless, inside a frame", Cut(tagless, tagless.size() / 2 + 200),
         "song.mp3: truncated MP3 stream (ends inside a frame after 0.52 s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DecodeResult result = AudioDecoder::DecodeMp3(c.bytes, "song.mp3");
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, c.error);
    }
}

TEST(AudioDecoderTest, LoadsAFileAndNamesTheClipAfterIt) {
    // The process id keeps test processes running at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() /
               ("orbitune-audio-decoder-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / "packed_song.mp3";
    {
        // The inner block ends before the load, which closes the stream and flushes its buffer;
        // otherwise the decoder could read an incomplete file.
        std::vector<uint8_t> mp3 = EncodeSineMp3(0.5);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(mp3.data()),
                  static_cast<std::streamsize>(mp3.size()));
    }
    DecodeResult loaded = AudioDecoder::LoadMp3File(path.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(loaded.clip->name(), "packed_song.mp3");
    EXPECT_EQ(loaded.clip->samples(), 22050);

    DecodeResult missing = AudioDecoder::LoadMp3File((dir / "missing.mp3").string());
    EXPECT_FALSE(missing.ok());
    // Compares the start of the message alone, since what follows is not fixed here. The name in
    // front is the bare file name, without the directory.
    EXPECT_EQ(missing.error.rfind("missing.mp3: cannot open ", 0), 0u) << missing.error;
    std::filesystem::remove_all(dir);
}

TEST(AudioDecoderTest, AsyncDecodeCompletesOnlyWhenTheMainThreadDrains) {
    MainThreadDispatcher dispatcher;
    AudioDecoder decoder;
    AsyncOp<DecodeResult> good = decoder.DecodeMp3Async(EncodeSineMp3(1.0), dispatcher, "good");
    AsyncOp<DecodeResult> bad = decoder.DecodeMp3Async(Text("<html></html>"), dispatcher, "bad");

    // Both results are waiting at this point, yet neither op may be done: completion has to happen
    // inside Drain, on the thread that calls it. Its return value counts the two handovers.
    ASSERT_TRUE(WaitForPending(dispatcher, 2));
    EXPECT_FALSE(good.IsDone());
    EXPECT_FALSE(bad.IsDone());
    EXPECT_EQ(dispatcher.Drain(), 2);

    ASSERT_TRUE(good.IsDone());
    ASSERT_TRUE(good.Result().ok()) << good.Result().error;
    EXPECT_EQ(good.Result().clip->samples(), 44100);
    ASSERT_TRUE(bad.IsDone());
    // Bad input completes the op with an error in the result, so a waiting caller is released
    // either way.
    EXPECT_EQ(bad.Result().error, "bad: not an MP3 stream");
}

namespace {

// Where a buffer's bytes are (as a pointer gtest prints as an address).
const void* At(const std::vector<uint8_t>& bytes) {
    return bytes.data();
}

}  // namespace

// A song kept compressed holds the very bytes it was handed: a copy would keep two of
// every download in memory while it is checked.
TEST(AudioDecoderTest, ACompressedClipTakesTheBytesItIsHanded) {
    std::vector<uint8_t> direct = EncodeSineMp3(1.0);
    // Moving a vector hands over its buffer, so the address taken before the move identifies it
    // afterwards. Finding that address in the clip proves that no copy was made on the way.
    const void* directBytes = At(direct);
    DecodeResult decoded =
        AudioDecoder::DecodeMp3(std::move(direct), "direct.mp3", {}, ClipStorage::Compressed);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ASSERT_TRUE(decoded.clip->compressed());
    EXPECT_EQ(At(*decoded.clip->mp3()), directBytes);
    EXPECT_EQ(decoded.clip->samples(), 44100);

    MainThreadDispatcher dispatcher;
    AudioDecoder decoder;
    std::vector<uint8_t> queued = EncodeSineMp3(1.0);
    const void* queuedBytes = At(queued);
    // The same check across the thread change: the bytes have to be moved into the job, and from
    // there into the clip.
    AsyncOp<DecodeResult> op = decoder.DecodeMp3Async(std::move(queued), dispatcher, "queued", {},
                                                      ClipStorage::Compressed);
    ASSERT_TRUE(WaitForPending(dispatcher, 1));
    dispatcher.Drain();
    ASSERT_TRUE(op.IsDone());
    ASSERT_TRUE(op.Result().ok()) << op.Result().error;
    EXPECT_EQ(At(*op.Result().clip->mp3()), queuedBytes);
    EXPECT_EQ(op.Result().clip->samples(), 44100);

    // Bytes only lent are copied, and stay the caller's.
    const std::vector<uint8_t> lent = EncodeSineMp3(1.0);
    DecodeResult copied = AudioDecoder::DecodeMp3(lent, "lent.mp3", {}, ClipStorage::Compressed);
    ASSERT_TRUE(copied.ok()) << copied.error;
    EXPECT_NE(At(*copied.clip->mp3()), At(lent));
    EXPECT_EQ(*copied.clip->mp3(), lent);
}

// Four decodes of 20 seconds are started and the decoder is destroyed at once. How many finish
// first depends on timing, so both a clip and the cancelled error are accepted. What may not
// happen is an op still open after the drain, as a routine awaiting it would never resume.
TEST(AudioDecoderTest, DestroyingTheDecoderLeavesNoOpWaiting) {
    MainThreadDispatcher dispatcher;
    std::vector<AsyncOp<DecodeResult>> ops;
    {
        AudioDecoder decoder;
        std::vector<uint8_t> mp3 = EncodeSineMp3(20.0);
        for (int i = 0; i < 4; ++i) {
            ops.push_back(decoder.DecodeMp3Async(mp3, dispatcher, "song" + std::to_string(i)));
        }
    }
    dispatcher.Drain();
    for (const auto& op : ops) {
        ASSERT_TRUE(op.IsDone());
        const DecodeResult& result = op.Result();
        EXPECT_TRUE(result.ok() || result.error.ends_with(": MP3 decode cancelled"))
            << result.error;
    }
}

namespace {

class DecodeWaiter : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    std::string error;
    // Stays -1 until Load has finished and is written last, so a test that sees another value can
    // rely on clip and error being set.
    int64_t doneOnFrame = -1;

    // The bytes are taken by value because a coroutine keeps its parameters in its own frame,
    // whereas a reference to a temporary would dangle after the first suspension. The decoder is a
    // reference and has to be alive when the body runs.
    Routine Load(AudioDecoder& decoder, std::vector<uint8_t> bytes) {
        // The op is held here: the result lives in it.
        AsyncOp<DecodeResult> op =
            decoder.DecodeMp3Async(std::move(bytes), engine().dispatcher(), "routine");
        DecodeResult result = co_await op;
        clip = result.clip;
        error = result.error;
        doneOnFrame = time().frameCount();
    }
};

}  // namespace

TEST(AudioDecoderTest, ARoutineAwaitsTheDecodeAcrossFrames) {
    Engine engine;  // its dispatcher outlives the decoder
    AudioDecoder decoder;
    auto* waiter = engine.scene().CreateObject("loader")->AddComponent<DecodeWaiter>();
    waiter->StartCoroutine(waiter->Load(decoder, EncodeSineMp3(2.0)));
    // The decode runs on the decoder's thread: bounded by real time, not frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Nothing here drains the dispatcher by hand, so RunFrame has to deliver the result and resume
    // the routine. The short sleep gives the worker time between frames.
    while (waiter->doneOnFrame < 0 && std::chrono::steady_clock::now() < deadline) {
        engine.RunFrame(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(waiter->clip) << waiter->error;
    EXPECT_EQ(waiter->clip->samples(), 88200);
    // The result may not arrive within frame 0: the await has to span at least one frame.
    EXPECT_GE(waiter->doneOnFrame, 1);
}
