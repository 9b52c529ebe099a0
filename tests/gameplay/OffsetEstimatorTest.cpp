/*
 * Checks OffsetEstimator::Measure with made-up tapping sessions. Beats lays out the click times in
 * seconds, Taps shifts them by a known offset in milliseconds plus repeatable jitter, and the
 * tests then drop or displace single taps. Measure must recover the offset, or refuse with a
 * reason the player can read.
 */
#include "gameplay/OffsetEstimator.h"

#include <gtest/gtest.h>

#include <random>

using namespace orbitune;

namespace {

constexpr double kBeat = 0.5;  // 120 bpm

std::vector<double> Beats(int count) {
    std::vector<double> beats;
    for (int i = 0; i < count; ++i) {
        beats.push_back(1.0 + i * kBeat);
    }
    return beats;
}

// One tap per beat, offsetMs late, with uniform jitter of +-jitterMs.
std::vector<double> Taps(const std::vector<double>& beats, double offsetMs, double jitterMs) {
    // The fixed seed restarts the sequence on every call, so a failing session can be repeated
    // exactly.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-jitterMs, jitterMs);
    std::vector<double> taps;
    for (const double beat : beats) {
        taps.push_back(beat + (offsetMs + jitter(random)) / 1000.0);
    }
    return taps;
}

TEST(OffsetEstimatorTest, SteadyLateTapsWithTwoSlipsGiveTheirOffset) {
    const std::vector<double> beats = Beats(22);
    std::vector<double> taps = Taps(beats, 45.0, 5.0);
    // Both slips stay under 250 ms, half the beat spacing, so each is still nearest to its own
    // beat while lying far from the 45 ms cluster.
    taps[4] = beats[4] + 0.190;    // a slip late
    taps[15] = beats[15] - 0.140;  // and one early
    const OffsetEstimator::Estimate estimate = OffsetEstimator::Measure(beats, taps);
    ASSERT_TRUE(estimate.valid) << estimate.reason;
    EXPECT_NEAR(estimate.offsetMs, 45.0, 3.0);
    EXPECT_LT(estimate.spreadMs, 5.0);
    EXPECT_EQ(estimate.tapsDropped, 2);
    EXPECT_EQ(estimate.tapsUsed, 20);
}

TEST(OffsetEstimatorTest, EarlyTapsGiveANegativeOffsetAndMissedBeatsDoNotMatter) {
    const std::vector<double> beats = Beats(24);
    std::vector<double> taps = Taps(beats, -30.0, 4.0);
    // Taps 3 to 6 go, leaving 20 taps for 24 beats. From there on list positions no longer match,
    // so pairing by index would be 2 s out.
    taps.erase(taps.begin() + 3, taps.begin() + 7);  // four beats not tapped
    const OffsetEstimator::Estimate estimate = OffsetEstimator::Measure(beats, taps);
    ASSERT_TRUE(estimate.valid) << estimate.reason;
    EXPECT_NEAR(estimate.offsetMs, -30.0, 3.0);
}

TEST(OffsetEstimatorTest, TooFewOrTooScatteredTapsGiveNoResultAndSayWhy) {
    const std::vector<double> beats = Beats(20);
    const std::vector<double> steady = Taps(beats, 40.0, 2.0);
    struct Case {
        const char* name;
        std::vector<double> taps;
        const char* reason;
    };
    // The five taps are steady, so only their number can fail them; the scattered session has 20
    // taps, so only its spread can.
    const std::vector<Case> cases = {
        {"five taps",
         {steady.begin(), steady.begin() + 5},
         "Only 5 taps came: tap with each click, at least 8 times."},
        {"no taps", {}, "No taps came: tap with each click, at least 8 times."},
        {"scattered", Taps(beats, 20.0, 120.0),
         "Your taps were too uneven; try again, following the clicks."},
    };
    for (const Case& c : cases) {
        const OffsetEstimator::Estimate estimate = OffsetEstimator::Measure(beats, c.taps);
        EXPECT_FALSE(estimate.valid) << c.name;
        EXPECT_NE(estimate.reason.find(c.reason), std::string::npos)
            << c.name << ": " << estimate.reason;
    }
}

}  // namespace
