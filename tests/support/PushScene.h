#pragma once

#include "platform/Engine.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/notify/LocalNotifications.h"
#include "platform/push/PushMessaging.h"
#include "services/PushNotificationManager.h"
#include "support/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orbitune::test {

// The project's loopback push service (orbitune-push serve), on a free port, with its
// sender key in a folder of the test's own.
class PushServiceProcess {
  public:
    explicit PushServiceProcess(const std::string& testName);
    bool ok() const { return !url.empty(); }
    // orbitune-push send; its exit status.
    int Send(const std::string& topic, const std::string& title, const std::string& body) const;

    std::filesystem::path keyFile;
    std::string url;

  private:
    std::unique_ptr<ChildProcess> _process;
};

// The push manager in a scene of its own, with the messaging client and the local
// notification service the game gets from its platform.
struct PushScene {
    PushScene(push::PushOptions pushOptions, notify::LocalNotificationsOptions notifyOptions);
    ~PushScene();

    // Runs frames (in real time: the client works on its own threads) until `condition`
    // holds or `seconds` pass.
    bool RunUntil(const std::function<bool()>& condition, double seconds = 20.0);

    Engine engine;
    HeadlessBackend backend{engine};
    notify::LocalNotifications notifications;
    push::PushMessaging messaging;
    PushNotificationManager* manager = nullptr;
};

}  // namespace orbitune::test
