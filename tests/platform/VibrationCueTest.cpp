/*
 * Samples cues at hand-picked times: each query takes the moment it asks about, so start, fade and
 * end are checked without any clock.
 */
#include "platform/VibrationCue.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace orbitune;

TEST(VibrationCue, AFlashAndShakeScaledToTheLengthThatFadeAway) {
    VibrationCue none;
    none.Start(10.0, 0);
    EXPECT_FALSE(none.active(10.0));
    EXPECT_EQ(none.Flash(10.0), 0.0f);

    VibrationCue hit;
    hit.Start(10.0, 35);
    VibrationCue obstacle;
    obstacle.Start(10.0, 400);
    EXPECT_GT(obstacle.duration(), hit.duration());
    EXPECT_LE(obstacle.duration(), 0.35);
    EXPECT_GT(obstacle.Flash(10.0), hit.Flash(10.0));
    EXPECT_GT(hit.Flash(10.0), 0.1f) << "even a short buzz shows";

    // Fading: less flash and a smaller push as the cue runs, nothing once it is over.
    float lastFlash = obstacle.Flash(10.0);
    float widest = 0.0f;
    // Sampling starts one step after 10.0, since the strict comparison needs a time later than the
    // first reading. The widest push is kept over the whole run because a single sample may fall
    // where the shake is small.
    for (double t = 10.02; t < 10.0 + obstacle.duration(); t += 0.02) {
        EXPECT_LT(obstacle.Flash(t), lastFlash);
        lastFlash = obstacle.Flash(t);
        widest = std::max(widest, glm::length(obstacle.Shake(t, 960)));
    }
    EXPECT_GT(widest, 3.0f) << "a shake a player sees on a 960-pixel window";
    EXPECT_LT(widest, 20.0f);
    EXPECT_EQ(obstacle.Flash(10.0 + obstacle.duration()), 0.0f);
    EXPECT_EQ(obstacle.Shake(11.0, 960), glm::vec2(0.0f));

    // A new buzz restarts the cue.
    obstacle.Start(12.0, 35);
    EXPECT_TRUE(obstacle.active(12.0));
    // 11.99 comes before the latest start, so the cue is not active yet.
    EXPECT_FALSE(obstacle.active(11.99));
}
