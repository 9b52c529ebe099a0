/*
 * Gets push messages to the player as local notifications. Awake looks up the two services and
 * asks for permission, Start registers the channel, and a short delay later the message handlers
 * are attached and the topic subscription is started. Either service may be absent: without the
 * messaging client nothing is registered for messages, and without the notification service
 * messages are dropped. Results of the background work come back through the relay, which has to
 * exist before registration runs and is dropped on destruction.
 */
#include "services/PushNotificationManager.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/notify/LocalNotifications.h"
#include "platform/push/PushMessaging.h"
#include "services/MainThreadRelay.h"

#include <chrono>

namespace orbitune {

// Constructor and destructor are defined here because the header only forward-declares
// MainThreadRelay, and destroying the unique_ptr needs its full definition.
PushNotificationManager::PushNotificationManager() = default;
PushNotificationManager::~PushNotificationManager() = default;

// The id has to be the one ShowNotification passes to SendNotification, so both take it from
// ChannelId.
notify::NotificationChannel PushNotificationManager::DefaultChannel() {
    notify::NotificationChannel channel;
    channel.id = ChannelId;
    channel.name = "Default Channel";
    channel.description = "Generic notifications";
    channel.importance = notify::Importance::Default;
    channel.lockScreenVisibility = notify::LockScreenVisibility::Public;
    channel.canBypassDnd = false;
    channel.canShowBadge = false;
    channel.enableLights = false;
    channel.enableVibration = false;
    return channel;
}

void PushNotificationManager::Awake() {
    _messaging = engine().Get<push::PushMessaging>();
    _notifications = engine().Get<notify::LocalNotifications>();
    _relay = std::make_unique<MainThreadRelay>(engine().dispatcher());
    CheckForNotificationPermission();
}

// Keeps the request in permissionRequest, which stays empty when there is no notification service.
void PushNotificationManager::CheckForNotificationPermission() {
    if (_notifications) {
        permissionRequest = _notifications->RequestPermission();
    }
}

void PushNotificationManager::Start() {
    if (_notifications) {
        _notifications->RegisterNotificationChannel(DefaultChannel());
    } else {
        Log::Warning("No local-notification service: push messages are not shown");
    }
    // Registration waits RegisterDelaySeconds (0.25) after Start, so the channel is registered
    // before a message can arrive.
    Invoke("RegisterToken", RegisterDelaySeconds, [this] { RegisterToken(); });
}

void PushNotificationManager::OnDestroy() {
    // Once removed, neither handler is running nor runs again.
    if (_messaging) {
        _messaging->TokenReceived.Remove(_tokenHandler);
        _messaging->MessageReceived.Remove(_messageHandler);
    }
    _relay.reset();
}

void PushNotificationManager::RegisterToken() {
    if (!_messaging) {
        Log::Warning("No push-messaging client: the game gets no push messages");
        return;
    }
    if (!_messaging->configured()) {
        Log::Info("Push messages are off: no push service is set (push.serviceUrl)");
        return;
    }
    // Both handlers capture this, so OnDestroy has to remove them by the ids kept here. They are
    // attached before the check starts, so a message that comes in while it runs is handled.
    _tokenHandler =
        _messaging->AddTokenReceived([this](const std::string& token) { OnTokenReceived(token); });
    _messageHandler = _messaging->MessageReceived.Add(
        [this](const push::PushMessage& message) { OnMessageReceived(message); });
    // The check continues on a background thread and subscribes from there. Nothing of
    // this component is touched there: the handle and the outcome reach it on the main
    // thread, and not at all once it is gone.
    push::PushMessaging* messaging = _messaging;
    auto keepApp = _relay->Wrap([this](const push::App& handle) { app = handle; });
    auto subscribed =
        _relay->Wrap([this](const push::TaskResult& result) { OnSubscribed(result); });
    // Captures the client pointer and the two wrapped callbacks but not this, because the
    // component may be destroyed before the check ends.
    _messaging->CheckAndFixDependenciesAsync(
        [messaging, keepApp, subscribed](push::DependencyStatus status) {
            if (status == push::DependencyStatus::Available) {
                keepApp(messaging->DefaultInstance());
            } else {
                Log::Error("Could not resolve all push messaging dependencies: " +
                           std::string(push::DependencyStatusName(status)));
            }
            SubscribeToTopic(*messaging, subscribed);
        });
}

// Static, so it cannot reach the component's state from the background thread; onDone is the only
// way back.
void PushNotificationManager::SubscribeToTopic(
    push::PushMessaging& messaging, std::function<void(const push::TaskResult&)> onDone) {
    messaging.SubscribeAsync(Topic, std::move(onDone));
}

void PushNotificationManager::OnSubscribed(const push::TaskResult& result) {
    if (result.Succeeded()) {
        Log::Info(std::string("Subscribed to topic: ") + Topic);
        return;
    }
    Log::Error(std::string("Failed to subscribe to topic: ") + Topic);
    if (!result.error.empty()) {
        Log::Info("Push messaging: " + result.error);
    }
}

void PushNotificationManager::OnTokenReceived(const std::string&) {
    // The token is a credential of this installation: neither logged nor kept.
    Log::Info("Received a push registration token.");
}

// A message without a notification part shows nothing and is dropped without a log line.
void PushNotificationManager::OnMessageReceived(const push::PushMessage& message) {
    if (!message.notification) {
        return;
    }
    ShowNotification(message.notification->title, message.notification->body);
}

// May run on a messaging thread. The only member it reads is _notifications, which Awake sets
// before any handler is attached.
void PushNotificationManager::ShowNotification(const std::string& title, const std::string& text) {
    if (!_notifications) {
        return;
    }
    notify::Notification notification;
    notification.title = title;
    notification.text = text;
    notification.smallIcon = SmallIcon;
    notification.largeIcon = LargeIcon;
    // Due one second after the call, by the system clock.
    notification.fireTime = std::chrono::system_clock::now() + std::chrono::seconds(1);
    _notifications->SendNotification(std::move(notification), ChannelId);
}

}  // namespace orbitune
