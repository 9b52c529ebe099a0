#pragma once

#include "platform/Component.h"
#include "platform/SdkEvent.h"
#include "platform/notify/NotificationTypes.h"
#include "platform/push/PushTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orbitune {

class MainThreadRelay;
namespace notify {
class LocalNotifications;
}
namespace push {
class PushMessaging;
}

// Connects the game to push messaging: asks for permission to post notifications,
// registers the notification channel, subscribes every installation to the broadcast
// topic and turns each push message that arrives while the game runs into a local
// notification. The messaging client calls back on its own threads; only logging and
// posting notifications happen there.
class PushNotificationManager : public Component {
  public:
    static constexpr const char* Topic = "allUsers_Orbitune";
    static constexpr const char* ChannelId = "default_channel";
    static constexpr const char* SmallIcon = "icon_0";
    static constexpr const char* LargeIcon = "default";
    static constexpr float RegisterDelaySeconds = 0.25f;

    // Set (on the main thread) once the messaging dependencies are available.
    std::optional<push::App> app;
    std::optional<notify::PermissionRequest> permissionRequest;

    PushNotificationManager();
    ~PushNotificationManager() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Posts a local notification on "default_channel". Any thread.
    void ShowNotification(const std::string& title, const std::string& text);
    static notify::NotificationChannel DefaultChannel();

  private:
    void CheckForNotificationPermission();
    void RegisterToken();
    // Any thread; `onDone` hands the outcome to the main thread.
    static void SubscribeToTopic(push::PushMessaging& messaging,
                                 std::function<void(const push::TaskResult&)> onDone);
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const push::PushMessage& message);
    void OnSubscribed(const push::TaskResult& result);

    push::PushMessaging* _messaging = nullptr;
    notify::LocalNotifications* _notifications = nullptr;
    std::unique_ptr<MainThreadRelay> _relay;
    SdkHandlerId _tokenHandler = 0;
    SdkHandlerId _messageHandler = 0;
};

}  // namespace orbitune
