#pragma once

#include "platform/notify/NotificationTypes.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbitune::notify {

struct LocalNotificationsOptions {
    std::string appName = "Orbitune";
    // Icons by name: "<iconDir>/<name>.png" when that file exists.
    std::string iconDir;
    // False: never reach for the desktop (tests of the recording path).
    bool useDesktop = true;
};

// The local-notification service: channels, and notifications that fire at their time on
// the service's own thread. A fired notification goes to the desktop's notification
// service over D-Bus (freedesktop notifications, through libnotify) when the session has
// one; without one a single warning is logged and notifications are only recorded.
// Sending is safe from any thread.
class LocalNotifications {
  public:
    // Notifications waiting for their time at most (more are dropped, with a warning), and
    // the fired ones kept as records (the latest).
    static constexpr size_t kMaxPending = 64;
    static constexpr size_t kMaxKept = 100;

    explicit LocalNotifications(LocalNotificationsOptions options = {});
    ~LocalNotifications();
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    PermissionRequest RequestPermission() const { return PermissionRequest{}; }
    void RegisterNotificationChannel(NotificationChannel channel);
    // Queues the notification for its fire time on a registered channel; false (logged)
    // for an unknown channel.
    bool SendNotification(Notification notification, const std::string& channelId);

    // The latest kMaxKept fired.
    std::vector<FiredNotification> fired() const;
    // Returns once `count` notifications have fired in all, or after `limit`.
    bool WaitUntilFired(size_t count, std::chrono::milliseconds limit) const;

  private:
    struct Pending {
        Notification notification;
        std::string channelId;
        Urgency urgency;
        bool blocked;  // a channel of importance none shows nothing
    };

    void Run();
    void Fire(Pending pending);
    bool ShowOnDesktop(const Pending& pending, std::string& error);
    std::string IconPath(const std::string& name) const;

    const LocalNotificationsOptions _options;
    mutable std::mutex _mutex;
    mutable std::condition_variable _wake;
    std::map<std::string, NotificationChannel> _channels;
    std::multimap<std::chrono::system_clock::time_point, Pending> _queue;
    std::vector<FiredNotification> _fired;
    size_t _firedCount = 0;  // every one fired, kept or not
    bool _stopping = false;
    // The service's thread only.
    bool _desktopChecked = false;
    bool _desktopReady = false;
    bool _warned = false;

    std::thread _thread;  // last: starts once everything above is built
};

}  // namespace orbitune::notify
