#include "data/AudioIdentifier.h"
#include "editor/AudioMatch.h"
#include "platform/AudioClip.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/media/AudioDecoder.h"
#include "support/Mp3TestEncoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace orbitune {
namespace {

namespace fs = std::filesystem;

constexpr int Rate = 44100;

// Noise of its own at every moment: it correlates with itself in one place only.
std::vector<int16_t> Noise(double seconds) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-12000, 12000);
    std::vector<int16_t> out(static_cast<size_t>(seconds * Rate) * 2);
    for (size_t i = 0; i < out.size(); i += 2) {
        out[i] = out[i + 1] = static_cast<int16_t>(sample(random));
    }
    return out;
}

std::shared_ptr<AudioClip> Decoded(const std::vector<uint8_t>& mp3) {
    DecodeResult decoded = AudioDecoder::DecodeMp3(mp3, "source.mp3");
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    return decoded.clip;
}

// Runs the dispatcher until the search is over, for at most `limit` of real time.
bool WaitForEnd(AudioMatch& match, MainThreadDispatcher& dispatcher,
                std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        dispatcher.Drain();
        match.Poll();
        if (match.state() != AudioMatch::State::Searching) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A second of the song, encoded on its own, is found where it was cut from, on the worker,
// with the progress going up to the end of the search.
TEST(AudioMatch, FindsAClipCutFromTheSongWhereItWasCut) {
    const fs::path dir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "audio-match";
    fs::create_directories(dir);
    const std::vector<int16_t> song = Noise(8.0);
    const std::vector<int16_t> cut(song.begin() + 3 * Rate * 2, song.begin() + 4 * Rate * 2);
    const std::vector<uint8_t> cutMp3 = test::EncodeMp3(cut);
    std::ofstream(dir / "cut.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(cutMp3.data()), static_cast<long>(cutMp3.size()));

    MainThreadDispatcher dispatcher;
    AudioMatch match;
    match.targetPath = (dir / "cut.mp3").string();
    ASSERT_TRUE(match.Start(Decoded(test::EncodeMp3(song)), dispatcher));
    EXPECT_EQ(match.state(), AudioMatch::State::Searching);
    EXPECT_FALSE(match.Start(Decoded(test::EncodeMp3(song)), dispatcher));  // one at a time
    ASSERT_TRUE(WaitForEnd(match, dispatcher));
    ASSERT_EQ(match.state(), AudioMatch::State::Found) << match.error();
    EXPECT_NEAR(match.offsetSeconds(), 3.0, 0.01);

    // Not there: the whole song is tried.
    const std::vector<uint8_t> other = test::EncodeSineMp3(1.0);
    std::ofstream(dir / "other.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), static_cast<long>(other.size()));
    match.targetPath = (dir / "other.mp3").string();
    ASSERT_TRUE(match.Start(Decoded(test::EncodeMp3(song)), dispatcher));
    ASSERT_TRUE(WaitForEnd(match, dispatcher));
    EXPECT_EQ(match.state(), AudioMatch::State::NotFound);
    EXPECT_EQ(match.progress(), 1.0f);

    match.targetPath = (dir / "missing.mp3").string();
    ASSERT_TRUE(match.Start(Decoded(test::EncodeMp3(song)), dispatcher));
    ASSERT_TRUE(WaitForEnd(match, dispatcher));
    EXPECT_EQ(match.state(), AudioMatch::State::Failed);
    EXPECT_NE(match.error().find("cannot be opened"), std::string::npos);
}

TEST(AudioMatch, ACancelledSearchStopsAndSaysSo) {
    const fs::path dir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "audio-match-cancel";
    fs::create_directories(dir);
    const std::vector<uint8_t> target = test::EncodeSineMp3(2.0);
    std::ofstream(dir / "t.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(target.data()), static_cast<long>(target.size()));
    MainThreadDispatcher dispatcher;
    AudioMatch match;
    match.targetPath = (dir / "t.mp3").string();
    ASSERT_TRUE(match.Start(Decoded(test::EncodeMp3(Noise(30.0))), dispatcher));
    match.Cancel();
    ASSERT_TRUE(WaitForEnd(match, dispatcher));
    EXPECT_EQ(match.state(), AudioMatch::State::Cancelled);
}

// The search itself: it tells how far it got and stops when asked.
TEST(AudioIdentifier, TheSearchReportsProgressAndStopsWhenCancelled) {
    const std::vector<float> target = {1.0f, 1.0f};
    const std::vector<float> source(2000, 0.0f);
    std::atomic<float> progress{0.0f};
    std::atomic<bool> cancel{false};
    AudioSearchResult result = AudioIdentifier::Search(target, source, 0.5f, &progress, &cancel);
    EXPECT_EQ(result.end, AudioSearchEnd::NotFound);
    EXPECT_EQ(progress.load(), 1.0f);
    cancel = true;
    result = AudioIdentifier::Search(target, source, 0.5f, &progress, &cancel);
    EXPECT_EQ(result.end, AudioSearchEnd::Cancelled);
    std::vector<float> withMatch = source;
    withMatch[700] = withMatch[701] = 1.0f;
    result = AudioIdentifier::Search(target, withMatch, 0.5f);
    EXPECT_EQ(result.end, AudioSearchEnd::Found);
    EXPECT_EQ(result.offset, 700);
}

// The best match is where the shapes agree, however loud: a quiet copy beats a loud part
// that only passes the plain correlation's threshold first.
TEST(AudioIdentifier, TheBestMatchIsTheCopyWhateverItsLoudness) {
    const std::vector<float> target = {1.0f, -1.0f, 0.5f};
    std::vector<float> source(100, 0.0f);
    source[10] = source[11] = source[12] = 4.0f;  // loud, but not the shape
    source[60] = 0.1f;
    source[61] = -0.1f;
    source[62] = 0.05f;
    const AudioSearchResult plain = AudioIdentifier::Search(target, source, 0.5f);
    EXPECT_EQ(plain.offset, 8);  // 0.5 * 4 / 3 passes already
    const AudioSearchResult best = AudioIdentifier::BestMatch(target, source, 0.9f);
    EXPECT_EQ(best.end, AudioSearchEnd::Found);
    EXPECT_EQ(best.offset, 60);
    EXPECT_NEAR(best.score, 1.0, 1e-6);
    EXPECT_EQ(AudioIdentifier::BestMatch(target, std::vector<float>(50, 0.0f), 0.5f).end,
              AudioSearchEnd::NotFound);
}

}  // namespace
}  // namespace orbitune
