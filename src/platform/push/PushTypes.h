#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Plain values exchanged with the push-messaging client.
namespace orbitune::push {

// What the client's dependency check found.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);

// The client's application handle.
struct App {
    std::string name;
    std::string serviceUrl;
};

struct PushNotification {
    std::string title;
    std::string body;
};

struct PushMessage {
    std::string messageId;
    // The topic the message was sent to.
    std::string from;
    std::optional<PushNotification> notification;
    std::map<std::string, std::string> data;
};

// How an asynchronous task of the client ended.
struct TaskResult {
    bool isCompleted = false;
    bool isCanceled = false;
    bool isFaulted = false;
    std::string error;

    bool Succeeded() const { return isCompleted && !isCanceled && !isFaulted; }
};

}  // namespace orbitune::push
