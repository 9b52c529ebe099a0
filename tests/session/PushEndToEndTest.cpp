// Runs inside its own D-Bus session (dbus-run-session), with a mock desktop notification
// service on it.
#include "platform/Log.h"
#include "support/ChildProcess.h"
#include "support/PushScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace orbitune {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

const char* const SystemPython = "/usr/bin/python3";

// A file that does not exist yet reads as an empty string, so the log can be polled before the
// daemon has written to it.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// With --print-reply the command waits for an answer and fails on an error reply, so exit status 0
// means that a service really responded.
bool NotificationServiceOnBus() {
    return test::RunCommand(
               {"/usr/bin/dbus-send", "--session", "--print-reply",
                "--dest=org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                "org.freedesktop.Notifications.GetServerInformation"},
               true) == 0;
}

// The line the mock service logs for a Notify call whose summary and body are T and B:
// "<seconds since the epoch> Notify "Orbitune" 0 "icon_0" "T" "B" [] {...} -1".
double NotifyTime(const std::string& log, const std::string& summary, const std::string& body) {
    std::istringstream lines(log);
    std::string line;
    // The two quoted strings must stand next to each other, so T and B match as "T" "B" and not as
    // letters elsewhere in the line.
    const std::string wanted = "\"" + summary + "\" \"" + body + "\"";
    while (std::getline(lines, line)) {
        if (line.find(" Notify ") != std::string::npos && line.find(wanted) != std::string::npos) {
            // The time is the text before the first space: "1700000000.25 Notify ..." gives
            // 1700000000.25. The 0.0 returned below means that no line matched.
            return std::stod(line.substr(0, line.find(' ')));
        }
    }
    return 0.0;
}

TEST(PushEndToEndTest, AMessageToTheTopicReachesTheDesktopAboutASecondLater) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !fs::exists(SystemPython)) {
        GTEST_SKIP() << "needs dbus-run-session and python3-dbusmock (scripts/setup)";
    }
    const fs::path dir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "push-tests" / "desktop";
    fs::create_directories(dir);
    const fs::path daemonLog = dir / "notifications.log";
    // A log left by an earlier run would already hold a matching line, and its old time would be
    // taken for this message.
    fs::remove(daemonLog);
    test::ChildProcess daemon({SystemPython, "-m", "dbusmock", "--template", "notification_daemon",
                               "-l", daemonLog.string()});
    // The daemon takes a while to claim its name on the bus, so it is polled for up to 60 seconds.
    // It must answer before the scene is built, or the notifications could find no service.
    bool ready = NotificationServiceOnBus();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ready = NotificationServiceOnBus();
    }
    ASSERT_TRUE(ready) << "the mock notification service did not come up";

    test::PushServiceProcess service("desktop-service");
    ASSERT_TRUE(service.ok());
    LogCapture log;
    push::PushOptions options;
    options.serviceUrl = service.url;
    // Empty notification options leave the session's bus address as it is, so the notifications go
    // to the mock service.
    test::PushScene scene(options, {});
    ASSERT_TRUE(
        scene.RunUntil([&] { return log.Contains("Subscribed to topic: allUsers_Orbitune"); }));

    // Wall-clock seconds since the epoch, to be comparable with the times in the daemon's log.
    // Taken before the send, so the measured delay includes the sending itself.
    const double sentAt = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    ASSERT_EQ(service.Send("allUsers_Orbitune", "T", "B"), 0);
    double shownAt = 0.0;
    // The result is not needed: shownAt stays 0.0 on a timeout, and the ASSERT below then prints
    // the log.
    scene.RunUntil(
        [&] {
            shownAt = NotifyTime(ReadFile(daemonLog), "T", "B");
            return shownAt > 0.0;
        },
        60.0);
    ASSERT_GT(shownAt, 0.0) << ReadFile(daemonLog)
                            << "\nfired: " << scene.notifications.fired().size();
    // Posted with a fire time one second after it arrived; a loaded machine may add to it.
    EXPECT_GE(shownAt - sentAt, 0.95);
    EXPECT_LT(shownAt - sentAt, 30.0);
    const std::string line = ReadFile(daemonLog);
    EXPECT_NE(line.find("Notify \"Orbitune\" 0 \"icon_0\" \"T\" \"B\""), std::string::npos) << line;
    // Urgency 1 is "normal" in the desktop notification specification.
    EXPECT_NE(line.find("\"urgency\": 1"), std::string::npos) << line;
    // The service answers the call before the sender records it.
    ASSERT_TRUE(scene.notifications.WaitUntilFired(1, std::chrono::seconds(10)));
    const auto fired = scene.notifications.fired();
    ASSERT_EQ(fired.size(), 1u);
    // The record and the absent warning together show that the notification took the desktop route
    // and not the fallback of being recorded only.
    EXPECT_TRUE(fired[0].onDesktop);
    EXPECT_FALSE(log.ContainsPrefix("No desktop notification service"));
}

}  // namespace
}  // namespace orbitune
