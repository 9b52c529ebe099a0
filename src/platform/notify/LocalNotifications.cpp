/*
 * Holds notifications until they are due and fires them from one worker thread. SendNotification
 * puts them in a queue sorted by fire time, Run takes the earliest one that is due, and Fire shows
 * or logs it and then records it. The mutex guards the channels, the queue and the records, and is
 * released while a notification is being shown. One condition variable serves both the worker and
 * the callers of WaitUntilFired, which is why it is signalled with notify_all.
 */
#include "platform/notify/LocalNotifications.h"

#include "platform/Log.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <filesystem>

namespace orbitune::notify {
namespace {

NotifyUrgency ToNotifyUrgency(Urgency urgency) {
    switch (urgency) {
        case Urgency::Low:
            return NOTIFY_URGENCY_LOW;
        case Urgency::Critical:
            return NOTIFY_URGENCY_CRITICAL;
        case Urgency::Normal:
            break;
    }
    return NOTIFY_URGENCY_NORMAL;
}

// Whether the session has a message bus at all; libnotify would otherwise try to start
// one through X11 or fail slowly.
bool SessionBusAvailable(std::string& error) {
    GError* failure = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    if (!bus) {
        error = failure ? failure->message : "no session bus";
        if (failure) {
            g_error_free(failure);
        }
        return false;
    }
    g_object_unref(bus);
    return true;
}

}  // namespace

LocalNotifications::LocalNotifications(LocalNotificationsOptions options)
    : _options(std::move(options)), _thread([this] { Run(); }) {}

// The flag is set under the mutex so that Run cannot miss it between testing it and starting to
// wait. Notifications still queued are discarded unfired; one that is being fired is finished
// before join returns.
LocalNotifications::~LocalNotifications() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

// Registering an id again replaces its channel. Notifications already queued keep the urgency and
// the blocked flag they were given when sent.
void LocalNotifications::RegisterNotificationChannel(NotificationChannel channel) {
    std::lock_guard lock(_mutex);
    std::string id = channel.id;
    _channels[id] = std::move(channel);
}

bool LocalNotifications::SendNotification(Notification notification, const std::string& channelId) {
    std::unique_lock lock(_mutex);
    auto channel = _channels.find(channelId);
    if (channel == _channels.end()) {
        lock.unlock();
        Log::Error("Notification \"" + notification.title + "\" was sent on the channel \"" +
                   channelId + "\", which is not registered; it is dropped");
        return false;
    }
    // With 64 waiting, the next is dropped. The one being fired has already left the queue and
    // does not count.
    if (_queue.size() >= kMaxPending) {
        lock.unlock();
        Log::Warning("Notification \"" + notification.title + "\" is dropped: " +
                     std::to_string(kMaxPending) + " are already waiting to be shown");
        return false;
    }
    const int importance = channel->second.importance;
    // Copied out first, because the arguments below may be evaluated in any order and one of them
    // moves the notification away.
    const auto due = notification.fireTime;
    _queue.emplace(due, Pending{std::move(notification), channelId, UrgencyFor(importance),
                                importance == Importance::None});
    lock.unlock();
    _wake.notify_all();
    return true;
}

std::vector<FiredNotification> LocalNotifications::fired() const {
    std::lock_guard lock(_mutex);
    return _fired;
}

bool LocalNotifications::WaitUntilFired(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(_mutex);
    // Compares the running total, not the size of _fired: that stops at 100, so a wait for 150
    // could not be met by it.
    return _wake.wait_for(lock, limit, [&] { return _firedCount >= count; });
}

void LocalNotifications::Run() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (_queue.empty()) {
            _wake.wait(lock);
            continue;
        }
        auto next = _queue.begin();
        if (std::chrono::system_clock::now() < next->first) {
            // A send also ends this wait, and the loop then looks at the front again: if the front
            // is due at 10:05 and one for 10:02 arrives, the new one is waited for next. The key
            // stays valid while the lock is released, since inserting into a multimap moves no
            // node and only this thread erases.
            _wake.wait_until(lock, next->first);
            continue;
        }
        // Taken out of the queue before unlocking, so Fire works on its own copy and senders are
        // not held up by a slow desktop call.
        Pending pending = std::move(next->second);
        _queue.erase(next);
        lock.unlock();
        Fire(std::move(pending));
        lock.lock();
    }
    lock.unlock();
    if (_desktopReady) {
        notify_uninit();
    }
}

void LocalNotifications::Fire(Pending pending) {
    FiredNotification fired{pending.notification, pending.channelId, pending.urgency, false,
                            std::chrono::system_clock::now()};
    std::string error;
    if (!pending.blocked && _options.useDesktop) {
        fired.onDesktop = ShowOnDesktop(pending, error);
    }
    // A blocked notification skips both the desktop and the log but is still recorded below. One
    // the desktop did not show is logged, and the warning comes at most once and not when the
    // desktop is switched off by option.
    if (!fired.onDesktop && !pending.blocked) {
        if (!_warned && _options.useDesktop) {
            _warned = true;
            Log::Warning("No desktop notification service (" + error +
                         "); notifications are only recorded");
        }
        Log::Info("Notification: " + pending.notification.title + " - " +
                  pending.notification.text);
    }
    {
        std::lock_guard lock(_mutex);
        _fired.push_back(std::move(fired));
        ++_firedCount;
        // Only the latest are kept as records.
        if (_fired.size() > kMaxKept) {
            // Drops from the front, the oldest: with 101 records, one goes.
            _fired.erase(_fired.begin(), _fired.begin() + (_fired.size() - kMaxKept));
        }
    }
    _wake.notify_all();
}

bool LocalNotifications::ShowOnDesktop(const Pending& pending, std::string& error) {
    // The bus is probed at the first notification meant for the desktop, and the answer holds for
    // the life of the service. notify_init is reached only when a bus was found.
    if (!_desktopChecked) {
        _desktopChecked = true;
        _desktopReady = SessionBusAvailable(error) && notify_init(_options.appName.c_str());
        if (!_desktopReady && error.empty()) {
            error = "libnotify could not start";
        }
    }
    if (!_desktopReady) {
        if (error.empty()) {
            error = "no session bus";
        }
        return false;
    }
    const Notification& n = pending.notification;
    const std::string icon = IconPath(n.smallIcon);
    NotifyNotification* shown =
        notify_notification_new(n.title.c_str(), n.text.c_str(), icon.c_str());
    notify_notification_set_urgency(shown, ToNotifyUrgency(pending.urgency));
    notify_notification_set_app_name(shown, _options.appName.c_str());
    notify_notification_set_hint(shown, "x-orbitune-channel",
                                 g_variant_new_string(pending.channelId.c_str()));
    const std::string image = IconPath(n.largeIcon);
    // IconPath gives back the bare name when it finds no file; that is not a path, so the hint is
    // left out.
    if (image.rfind('/', 0) == 0) {
        notify_notification_set_hint(shown, "image-path", g_variant_new_string(image.c_str()));
    }
    GError* failure = nullptr;
    const bool ok = notify_notification_show(shown, &failure);
    if (!ok) {
        error = failure ? failure->message : "the notification service refused it";
    }
    if (failure) {
        g_error_free(failure);
    }
    g_object_unref(G_OBJECT(shown));
    return ok;
}

// With iconDir "/data/icons", "star" becomes "/data/icons/star.png" if that is a regular file, and
// otherwise stays "star". The error_code overload makes a failed file check count as no file
// instead of throwing.
std::string LocalNotifications::IconPath(const std::string& name) const {
    if (name.empty() || _options.iconDir.empty()) {
        return name;
    }
    const std::filesystem::path file = std::filesystem::path(_options.iconDir) / (name + ".png");
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) ? file.string() : name;
}

}  // namespace orbitune::notify
