/*
 * Exercises the path from a push service to a shown or recorded notification, and the limits of
 * the notification store on its own. The push tests build a PushScene from options, run it until
 * an awaited log line turns up, and then judge the captured log, the manager's app and the fired
 * records. The log capture is made before the scene, so that lines from the scene's start fall
 * within its lifetime. No test here reaches a real desktop, since the bus address is pointed at a
 * path that does not exist.
 */
#include "platform/Log.h"
#include "support/PushScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace orbitune {
namespace {

using test::PushScene;
using test::PushServiceProcess;

// Works only while a test is running, because gtest has no current test info outside one. It gives
// each service process a name of its own within the suite.
std::string TestName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Both the level and the whole text must match: the same words logged as a warning, or with
// something added, do not count.
bool HasError(const LogCapture& log, const std::string& line) {
    for (const LogEntry& entry : log.Entries()) {
        if (entry.level == LogLevel::Error && entry.message == line) {
            return true;
        }
    }
    return false;
}

// Without a desktop notification service (no session bus here): notifications are kept
// as records and one warning says why.
notify::LocalNotificationsOptions WithoutBus() {
    // The last argument overwrites an address that is already set, and the change holds for the
    // whole process. It has to happen before the notifications object is built, which is why
    // callers pass this function's result straight to the constructor.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orbitune-test-bus", 1);
    return {};
}

TEST(PushNotificationManagerTest, AFailedSubscriptionIsLoggedAsAnError) {
    LogCapture log;
    push::PushOptions options;
    options.serviceUrl = "http://127.0.0.1:9/";  // nothing listens on the discard port
    PushScene scene(options, WithoutBus());
    ASSERT_TRUE(scene.RunUntil([&] { return log.ContainsPrefix("Failed to subscribe"); }));
    EXPECT_TRUE(HasError(log, "Failed to subscribe to topic: allUsers_Orbitune"));
    EXPECT_FALSE(log.ContainsPrefix("Subscribed to topic"));
    // The dependency check and the subscription are separate steps: an unreachable service fails
    // the second and leaves the result of the first in place.
    EXPECT_TRUE(scene.manager->app.has_value()) << "the dependencies were there";
}

TEST(PushNotificationManagerTest, WithoutAServiceAddressPushIsOffWithOneInfoLine) {
    LogCapture log;
    PushScene scene(push::PushOptions{}, WithoutBus());
    ASSERT_TRUE(scene.RunUntil([&] { return log.ContainsPrefix("Push messages are off"); }));
    // The condition is never true, so the scene runs on for the full limit. A second line logged
    // late would then still be in the log when it is checked.
    scene.RunUntil([] { return false; }, 0.5);
    const std::string off = "Push messages are off: no push service is set (push.serviceUrl)";
    for (const LogEntry& entry : log.Entries()) {
        // Leaving out the first letter matches both "Push" and "push", so no differently worded
        // message about push can slip past.
        if (entry.message.find("ush") != std::string::npos) {
            EXPECT_EQ(entry.message, off);
            EXPECT_EQ(entry.level, LogLevel::Info);
        }
    }
    // The loop would also accept the same line twice; the count rules that out.
    EXPECT_EQ(log.Count(off), 1);
}

TEST(PushNotificationManagerTest, UnavailableDependenciesAreLoggedAndTheTopicIsStillSubscribed) {
    PushServiceProcess service(TestName());
    ASSERT_TRUE(service.ok());
    LogCapture log;
    push::PushOptions options;
    options.serviceUrl = service.url;
    options.dependencyStatus = push::DependencyStatus::UnavailableUpdaterequired;
    PushScene scene(options, WithoutBus());
    // Waiting for the subscription instead of the error shows that failed dependencies do not stop
    // the manager from subscribing.
    ASSERT_TRUE(
        scene.RunUntil([&] { return log.Contains("Subscribed to topic: allUsers_Orbitune"); }));
    EXPECT_TRUE(HasError(
        log, "Could not resolve all push messaging dependencies: UnavailableUpdaterequired"));
    EXPECT_FALSE(scene.manager->app.has_value());
}

TEST(PushNotificationManagerTest, MessagesBecomeRecordedNotificationsAndTheTokenIsNeverLogged) {
    PushServiceProcess service(TestName());
    ASSERT_TRUE(service.ok());
    LogCapture log;
    push::PushOptions options;
    options.serviceUrl = service.url;
    PushScene scene(options, WithoutBus());
    ASSERT_TRUE(
        scene.RunUntil([&] { return log.Contains("Subscribed to topic: allUsers_Orbitune"); }));
    EXPECT_TRUE(log.Contains("Received a push registration token."));
    // The foreign topic goes first. Were it delivered by mistake, its record would spoil the exact
    // count of one or the title checked below.
    EXPECT_EQ(service.Send("someOtherTopic", "Not", "for us"), 0);
    ASSERT_EQ(service.Send("allUsers_Orbitune", "New song", "Ion Drift is out"), 0);
    ASSERT_TRUE(scene.notifications.WaitUntilFired(1, std::chrono::seconds(30)));

    const std::vector<notify::FiredNotification> fired = scene.notifications.fired();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].notification.title, "New song");
    EXPECT_EQ(fired[0].notification.text, "Ion Drift is out");
    // The sender gave just a topic, a title and a text, so the icons, the channel and the urgency
    // are filled in on the game's side.
    EXPECT_EQ(fired[0].notification.smallIcon, "icon_0");
    EXPECT_EQ(fired[0].notification.largeIcon, "default");
    EXPECT_EQ(fired[0].channelId, "default_channel");
    EXPECT_EQ(fired[0].urgency, notify::Urgency::Normal);
    EXPECT_FALSE(fired[0].onDesktop);
    EXPECT_EQ(log.Count("Notification: New song - Ion Drift is out"), 1);
    int warnings = 0;
    for (const LogEntry& entry : log.Entries()) {
        // Searching backwards from position 0 can match just the start of the message, and the
        // comparison adds 1 or 0. The pattern below asks for 32 hex digits in a row, so even half
        // a token fails the test.
        warnings += entry.message.rfind("No desktop notification service", 0) == 0;
        // A token is 64 hex digits; none may reach the log.
        EXPECT_FALSE(std::regex_search(entry.message, std::regex("[0-9a-f]{32}"))) << entry.message;
    }
    EXPECT_EQ(warnings, 1);
}

TEST(LocalNotificationsTest, ChannelsDecideUrgencyAndUnknownChannelsDropTheNotification) {
    LogCapture log;
    notify::LocalNotifications service(WithoutBus());
    struct Case {
        int importance;
        notify::Urgency urgency;
    };
    const Case cases[] = {{notify::Importance::Low, notify::Urgency::Low},
                          {notify::Importance::Default, notify::Urgency::Normal},
                          {notify::Importance::High, notify::Urgency::Critical}};
    for (const Case& c : cases) {
        notify::NotificationChannel channel;
        // The id is built from the importance, so each case sends on its own channel and cannot
        // pick up the urgency of another.
        channel.id = "c" + std::to_string(c.importance);
        channel.importance = c.importance;
        service.RegisterNotificationChannel(channel);
        ASSERT_TRUE(service.SendNotification({"t", "x", "", "", {}}, channel.id));
    }
    EXPECT_FALSE(service.SendNotification({"lost", "x", "", "", {}}, "nowhere"));
    EXPECT_TRUE(log.ContainsPrefix("Notification \"lost\" was sent on the channel \"nowhere\""));
    // Three, not four: the notification on the unknown channel was refused and must not be waited
    // for. Stopping here on failure also keeps the loop below from indexing records that are not
    // there.
    ASSERT_TRUE(service.WaitUntilFired(3, std::chrono::seconds(10)));
    const auto fired = service.fired();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fired[i].urgency, cases[i].urgency);
    }
}

// However many notifications are sent, only so many wait for their time, and only the
// latest fired ones are kept as records.
TEST(LocalNotificationsTest, WhatWaitsAndWhatIsKeptIsCapped) {
    LogCapture log;
    notify::LocalNotifications service(WithoutBus());
    notify::NotificationChannel channel;
    channel.id = "c";
    service.RegisterNotificationChannel(channel);
    // The delay must outlast the loop of 200 sends. If some fired during the loop, places would
    // come free and more than the cap would be accepted.
    const auto later = std::chrono::system_clock::now() + std::chrono::milliseconds(300);
    size_t accepted = 0;
    for (int i = 0; i < 200; ++i) {
        // Each accepted send adds 1. With a cap of 64, n0 to n63 are taken and the 136 from n64 to
        // n199 are refused.
        accepted += service.SendNotification({"n" + std::to_string(i), "x", "", "", later}, "c");
    }
    EXPECT_EQ(accepted, notify::LocalNotifications::kMaxPending);
    EXPECT_TRUE(log.ContainsPrefix("Notification \"n199\" is dropped: 64 are already waiting"));
    // The first batch has to fire before the second is sent, or the waiting places would still be
    // taken and the sends below refused.
    ASSERT_TRUE(service.WaitUntilFired(accepted, std::chrono::seconds(30)));
    for (size_t i = 0; i < notify::LocalNotifications::kMaxPending; ++i) {
        ASSERT_TRUE(service.SendNotification({"m", "x", "", "", {}}, "c"));
    }
    // Both batches make 2 * 64 = 128 firings. The number of records must then stand at the cap,
    // and an "m" at the end shows that the newest one was kept.
    ASSERT_TRUE(service.WaitUntilFired(2 * accepted, std::chrono::seconds(30)));
    EXPECT_EQ(service.fired().size(), notify::LocalNotifications::kMaxKept);
    EXPECT_EQ(service.fired().back().notification.title, "m");
}

}  // namespace
}  // namespace orbitune
