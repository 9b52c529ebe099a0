#include "gameplay/GhostBall.h"
#include "platform/Input.h"

#include <gtest/gtest.h>

namespace orbitune {
namespace {

ReplayFrame Touch(bool down, float x) {
    ReplayFrame f;
    f.pointerDown = down;
    f.touches = down ? 1 : 0;
    f.x = x;
    return f;
}

// The ghost turns as the ball's controller turns the ball: a drag turns it by its width
// times the sensitivity, a touch coming down turns nothing, and a lifted finger keeps the
// angle it left.
TEST(GhostBall, TurnPathFollowsTheDragsAndKeysOfTheRun) {
    Replay replay;
    replay.steeringDegreesPerScreenWidth = 500.0;
    replay.frames = {Touch(false, 0.5f), Touch(true, 0.4f), Touch(true, 0.5f), Touch(true, 0.6f),
                     Touch(false, 0.6f), Touch(true, 0.2f), Touch(true, 0.1f)};
    const std::vector<float> path = GhostBall::TurnPath(replay);
    const std::vector<float> expected = {0.0f, 0.0f, 50.0f, 100.0f, 100.0f, 100.0f, 50.0f};
    ASSERT_EQ(path.size(), expected.size());
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_NEAR(path[i], expected[i], 1e-3f) << "frame " << i;
    }

    // Held keys turn at the run's keyboard speed, only when it steered with them.
    Replay keys;
    keys.keyboardTurnDegreesPerSecond = 360.0;
    ReplayFrame right;
    right.seconds = 0.5;
    right.keys = 1u << 1;  // RightArrow
    keys.frames = {right, right};
    EXPECT_NEAR(GhostBall::TurnPath(keys).back(), 0.0f, 1e-3f);
    keys.keyboardSteering = true;
    EXPECT_NEAR(GhostBall::TurnPath(keys).back(), 360.0f, 1e-3f);
}

}  // namespace
}  // namespace orbitune
