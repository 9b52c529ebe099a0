#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Plain values exchanged with the local-notification service.
namespace orbitune::notify {

// How much a channel's notifications may interrupt: none 0, low 2, default 3, high 4.
namespace Importance {
inline constexpr int None = 0;
inline constexpr int Low = 2;
inline constexpr int Default = 3;
inline constexpr int High = 4;
}  // namespace Importance

// What a locked screen shows of a notification: secret -1, private 0, public 1.
namespace LockScreenVisibility {
inline constexpr int Secret = -1;
inline constexpr int Private = 0;
inline constexpr int Public = 1;
}  // namespace LockScreenVisibility

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = Importance::Default;
    int lockScreenVisibility = LockScreenVisibility::Public;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<std::int64_t> vibrationPattern;
    std::string group;
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::chrono::system_clock::time_point fireTime;
};

// The desktop's urgency levels (freedesktop notifications).
enum class Urgency { Low = 0, Normal = 1, Critical = 2 };
Urgency UrgencyFor(int importance);

// A notification as it fired.
struct FiredNotification {
    Notification notification;
    std::string channelId;
    Urgency urgency = Urgency::Normal;
    // Shown by the desktop's notification service; false when it was only recorded.
    bool onDesktop = false;
    std::chrono::system_clock::time_point firedAt;
};

enum class PermissionStatus { RequestInProgress, Allowed, Denied };

// The system's prompt to allow notifications. The desktop asks nothing: it is allowed.
struct PermissionRequest {
    PermissionStatus status = PermissionStatus::Allowed;
};

}  // namespace orbitune::notify
