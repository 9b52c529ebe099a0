#pragma once

#include "platform/SdkEvent.h"
#include "platform/io/HttpTransfer.h"
#include "platform/push/PushConnection.h"
#include "platform/push/PushTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orbitune::push {

struct PushOptions {
    // The push service ("http://127.0.0.1:8766/"), which the project's orbitune-push tool
    // serves on loopback; empty when there is none, and push is off.
    std::string serviceUrl;
    std::string appName = "Orbitune";
    // Tests: what the dependency check reports.
    std::optional<DependencyStatus> dependencyStatus;
    // The longest the service may hold a message poll open, and the wait after a failed
    // connection before the next attempt (doubling up to the cap).
    std::chrono::seconds pollSeconds{20};
    std::chrono::milliseconds retryDelay{1000};
    std::chrono::milliseconds retryCap{30000};
    // Polls follow one another no faster than this, however quickly the service answers.
    std::chrono::milliseconds minPollInterval{1000};
    // The largest answer read: a message list, and a registration or subscription.
    std::int64_t maxListBytes = 256 * 1024;
    std::int64_t maxAnswerBytes = 16 * 1024;
    // Messages taken from one answer; the rest are passed over.
    int maxMessagesPerAnswer = 20;
    // At most `burst` messages at once, then one each `refill`: the rest are dropped.
    int burst = 5;
    std::chrono::milliseconds refill{10000};
};

// The push-messaging client. It registers this installation at the push service for a
// token, subscribes it to topics and receives the messages sent to them while the game
// runs, over a long-polled HTTP stream. It has its own threads, as a phone SDK does: one
// runs registration, the dependency check and subscriptions, the other the message
// stream. Events and continuations are called on those threads, never on the game's.
// The token is a credential: it goes only into the Authorization header and to the
// token handlers, never into a log line.
//
// The service's address is a loopback port by default, which any local program may take
// before the service does; what comes from it is therefore read as outside input. Every
// answer is bounded in size and time (the HTTP layer's limits), must be a well-formed
// message list, and is taken only so far: a message needs a sequence number past the
// last one seen, its title and text are cut to kMaxTitleBytes and kMaxTextBytes with
// control characters removed, its data to kMaxDataEntries short entries, no more than
// maxMessagesPerAnswer are taken from one answer, and no more than `burst` at once and
// one each `refill` are raised; the rest is dropped and counted in a warning.
class PushMessaging {
  public:
    static constexpr size_t kMaxTitleBytes = 120;
    static constexpr size_t kMaxTextBytes = 1000;
    static constexpr size_t kMaxDataEntries = 16;
    static constexpr size_t kMaxDataBytes = 1024;

    explicit PushMessaging(PushOptions options);
    ~PushMessaging();
    PushMessaging(const PushMessaging&) = delete;
    PushMessaging& operator=(const PushMessaging&) = delete;

    // Raised on the client's threads. The first token handler starts the registration;
    // one added after the token arrived hears it too. Remove handlers through the events.
    SdkEvent<const std::string&> TokenReceived;
    SdkEvent<const PushMessage&> MessageReceived;
    SdkHandlerId AddTokenReceived(std::function<void(const std::string&)> handler);

    // Checks the client can run; `continuation` runs on a background thread.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);
    App DefaultInstance() const;
    // `continuation` runs on the client's thread once the service has answered.
    void SubscribeAsync(std::string topic, std::function<void(const TaskResult&)> continuation);

    // Whether a push service is set at all; without one the game leaves push off.
    bool configured() const { return !_options.serviceUrl.empty(); }
    bool hasToken() const;

  private:
    std::string CurrentToken() const;
    void Post(std::function<void()> job);
    void RunTasks();
    void RunStream();
    // The task thread: registers when there is no token yet. False when it failed.
    bool EnsureRegistered(std::string& error);
    DependencyStatus CheckDependencies() const;
    void DeliverMessages(const std::string& body);
    // The stream thread: true when the rate leaves room for one more message now.
    bool TakeFromRate();
    std::string Endpoint(const std::string& path) const;
    void WaitBeforeRetry(std::chrono::milliseconds delay);

    const PushOptions _options;
    std::atomic<bool> _stopping{false};
    PushConnection _tasksConnection{_stopping};
    PushConnection _streamConnection{_stopping};

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    std::string _token;       // guarded by _mutex
    long long _lastSeen = 0;  // the stream thread only
    // The rate's room (the stream thread only): messages that may be raised now.
    double _room = 0.0;
    std::chrono::steady_clock::time_point _roomAt{};

    std::thread _tasks;  // last: start once everything above is built
    std::thread _stream;
};

}  // namespace orbitune::push
