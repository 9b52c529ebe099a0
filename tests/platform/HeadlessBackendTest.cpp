#include "platform/Engine.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace orbitune {
namespace {

using namespace std::chrono_literals;

// A worker that hands its result to the main thread after a stretch of real time, as a
// download or a decode does.
TEST(HeadlessBackend, AWaitOnAnotherThreadIsBoundedByRealTimeAndEndsAtTheFrameOfTheResult) {
    Engine engine;
    HeadlessBackend backend(engine);
    bool delivered = false;
    std::int64_t deliveredAt = -1;
    std::thread worker([&] {
        std::this_thread::sleep_for(300ms);
        engine.dispatcher().Enqueue([&] {
            delivered = true;
            deliveredAt = backend.framesRun();
        });
    });
    const bool held = backend.RunUntilWithin([&] { return delivered; }, 30s);
    worker.join();
    ASSERT_TRUE(held);
    EXPECT_EQ(backend.framesRun(), deliveredAt) << "no frame runs past the one that saw it";
    engine.Shutdown();
}

TEST(HeadlessBackend, AWaitThatNeverHoldsGivesUpAfterItsRealTime) {
    Engine engine;
    HeadlessBackend backend(engine);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(backend.RunUntilWithin([] { return false; }, 200ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_GT(backend.framesRun(), 0);
    engine.Shutdown();
}

}  // namespace
}  // namespace orbitune
