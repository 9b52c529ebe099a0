/*
 * Checks that the headless device records the requests made through the Device interface, so that
 * other tests can inspect them. Calls go in through the interface pointer and are read back from
 * the concrete object.
 */
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessDevice.h"

#include <gtest/gtest.h>

using namespace orbitune;

TEST(HeadlessDevice, RecordsWhatTheGameAsksFor) {
    Engine engine;
    // Given the engine's time object, so a frame rate request is both recorded and passed on to
    // the engine.
    HeadlessDevice headless(540, 960, &engine.time());
    engine.Provide<Device>(&headless);
    Device* device = engine.Get<Device>();
    ASSERT_NE(device, nullptr);

    device->Vibrate(35);
    device->Vibrate(0);  // nothing to do
    device->Vibrate(50);
    device->Vibrate(75);
    EXPECT_EQ(headless.vibrations(), (std::vector<int>{35, 50, 75}));

    device->SetTargetFrameRate(60);
    EXPECT_EQ(headless.targetFrameRates(), std::vector<int>{60});
    EXPECT_EQ(engine.time().targetFrameRate(), 60);

    // An empty optional means that the value was never requested, which differs from a request for
    // zero.
    EXPECT_FALSE(headless.brightness().has_value());
    device->SetBrightness(0.75f);
    EXPECT_EQ(headless.brightness(), 0.75f);
    device->SetSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(headless.sleepTimeout(), SleepTimeout::NeverSleep);

    EXPECT_EQ(device->screenWidth(), 540);
    EXPECT_EQ(device->screenHeight(), 960);

    headless.ClearRecords();
    EXPECT_TRUE(headless.vibrations().empty());
    EXPECT_FALSE(headless.sleepTimeout().has_value());
}

TEST(HeadlessDevice, BrightnessOutsideTheRangeIsClampedAndLogged) {
    HeadlessDevice device;
    LogCapture log;
    device.SetBrightness(1.5f);
    EXPECT_EQ(device.brightness(), 1.0f);
    device.SetBrightness(-2.0f);
    EXPECT_EQ(device.brightness(), 0.0f);
    EXPECT_TRUE(log.ContainsPrefix("Screen brightness 1.5"));
    device.SetBrightness(std::nanf(""));
    // NaN can't be clamped, so it is dropped and the 0.0 from the call before stays.
    EXPECT_EQ(device.brightness(), 0.0f);
    EXPECT_TRUE(log.Contains("Screen brightness NaN ignored"));
}
