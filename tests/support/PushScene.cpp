/*
 * Gives push tests a running push service and a scene that listens to it. PushServiceProcess
 * starts the tool as a child process and learns its address from the line it prints; Send runs the
 * same tool again with the same key file. PushScene registers its services with the engine, adds
 * the manager, and then moves only when RunUntil runs frames.
 */
#include "support/PushScene.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"

#include <chrono>
#include <thread>

namespace orbitune::test {

PushServiceProcess::PushServiceProcess(const std::string& testName) {
    const std::filesystem::path dir =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "push-tests" / testName;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    keyFile = dir / "sender.key";
    _process = std::make_unique<ChildProcess>(std::vector<std::string>{
        ORBITUNE_PUSH_TOOL, "serve", "--port", "0", "--key-file", keyFile.string()});
    // "orbitune-push: serving on http://127.0.0.1:PORT/ (sender key in ...)"
    const std::string line = _process->ReadLine(std::chrono::seconds(20));
    const size_t start = line.find("http://");
    // If no address was found, this search starts at npos and fails too, so url stays empty and
    // ok() is false.
    const size_t end = line.find(' ', start);
    if (start != std::string::npos && end != std::string::npos) {
        url = line.substr(start, end - start);
    }
}

int PushServiceProcess::Send(const std::string& topic, const std::string& title,
                             const std::string& body) const {
    return RunCommand({ORBITUNE_PUSH_TOOL, "send", "--url", url, "--key-file", keyFile.string(),
                       "--topic", topic, "--title", title, "--body", body});
}

PushScene::PushScene(push::PushOptions pushOptions, notify::LocalNotificationsOptions notifyOptions)
    : notifications(std::move(notifyOptions)), messaging(std::move(pushOptions)) {
    engine.Provide<notify::LocalNotifications>(&notifications);
    engine.Provide<push::PushMessaging>(&messaging);
    manager = engine.scene().CreateObject("Push")->AddComponent<PushNotificationManager>();
}

PushScene::~PushScene() {
    // Runs before the members are destroyed, so the engine shuts down while the messaging and
    // notification objects it points to still exist.
    engine.Shutdown();
}

bool PushScene::RunUntil(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    // Tested before the first frame, so a condition that already holds runs none.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        backend.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace orbitune::test
