/*
 * Decodes a sample video from memory and checks its properties, picture times, one known colour,
 * sound and rewinding, then hands the decoder inputs that are not complete videos and checks the
 * reason given. The first test uses one decoder throughout, so its order matters: the pictures are
 * read to the end, then the sound is decoded, and only then does Rewind bring back the first
 * picture.
 */
#include "platform/media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace orbitune {
namespace {

// Made by the content tool: 4 s at 30 fps, 540x960, with a flat green strip at the
// bottom of every picture.
const std::string kVideo =
    std::string(ORBITUNE_SOURCE_DIR) + "/assets/content/house-ads/videos/skyline-hop.mp4";
constexpr std::array<int, 3> kGround{46, 196, 120};

std::shared_ptr<std::vector<std::uint8_t>> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(file),
                                                       std::istreambuf_iterator<char>());
}

std::shared_ptr<std::vector<std::uint8_t>> Bytes(std::string text) {
    return std::make_shared<std::vector<std::uint8_t>>(text.begin(), text.end());
}

// Compares red, green and blue one by one and ignores alpha; the tolerance leaves room for lossy
// compression and colour conversion.
bool NearColour(const std::uint8_t* rgba, const std::array<int, 3>& want, int tolerance) {
    for (int k = 0; k < 3; ++k) {
        if (std::abs(int(rgba[k]) - want[k]) > tolerance) {
            return false;
        }
    }
    return true;
}

TEST(VideoDecoderTest, DecodesEveryPictureInOrderWithItsTimeAndTheWholeSound) {
    std::string error;
    auto decoder = VideoDecoder::Open(ReadBytes(kVideo), "skyline-hop.mp4", error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(decoder->info().width, 540);
    EXPECT_EQ(decoder->info().height, 960);
    EXPECT_NEAR(decoder->info().frameRate, 30.0, 1e-6);
    EXPECT_TRUE(decoder->info().hasAudio);

    VideoFrame frame;
    int count = 0;
    while (decoder->NextFrame(frame, error)) {
        EXPECT_NEAR(frame.time, count / 30.0, 1e-3) << "picture " << count;
        ASSERT_EQ(frame.rgba.size(), 540u * 960u * 4u);
        if (count == 60) {
            // Row 930 of 960 and column 270 of 540 lie in the green strip: (930 * 540 + 270) * 4
            // is byte 2009880, below the 2073600 asserted above. Picture 60 is 2 s in.
            const std::uint8_t* ground = &frame.rgba[(930u * 540u + 270u) * 4u];
            EXPECT_TRUE(NearColour(ground, kGround, 10))
                << int(ground[0]) << "," << int(ground[1]) << "," << int(ground[2]);
        }
        ++count;
    }
    // NextFrame returns false at the end as well as on a failure; the empty error is what tells
    // that the loop ended normally.
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(count, 120);

    std::shared_ptr<AudioClip> sound = decoder->DecodeAudio(error);
    ASSERT_NE(sound, nullptr) << error;
    EXPECT_EQ(sound->frequency(), 44100);
    EXPECT_EQ(sound->channels(), 2);
    EXPECT_NEAR(sound->length(), 4.0, 0.05);

    // Rewound, it starts again at the first picture.
    ASSERT_TRUE(decoder->Rewind(error)) << error;
    ASSERT_TRUE(decoder->NextFrame(frame, error));
    EXPECT_NEAR(frame.time, 0.0, 1e-6);
}

TEST(VideoDecoderTest, RefusesWhatIsNotAWholeVideoAndSaysWhy) {
    auto whole = ReadBytes(kVideo);
    // Multiplied before dividing, since 6 / 10 in integers is 0. The front of the file is intact,
    // so the refusal has to come from the bytes that are gone.
    auto cut = std::make_shared<std::vector<std::uint8_t>>(
        whole->begin(), whole->begin() + static_cast<long>(whole->size() * 6 / 10));
    struct Case {
        const char* what;
        std::shared_ptr<std::vector<std::uint8_t>> bytes;
        const char* reason;
    } cases[] = {
        {"empty", Bytes(""), "the body is empty"},
        {"html", Bytes("<html><body>Not found</body></html>"), "not a video container"},
        {"noise", Bytes(std::string(4096, '\x5a')), "not a video container"},
        {"truncated", cut, "cut short"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto decoder = VideoDecoder::Open(c.bytes, "ad.mp4", error);
        EXPECT_EQ(decoder, nullptr) << c.what;
        EXPECT_NE(error.find("Video ad.mp4 cannot be played: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace orbitune
