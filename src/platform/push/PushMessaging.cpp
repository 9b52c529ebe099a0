/*
 * Registers the app with a push service, subscribes it to topics and delivers messages, on two
 * threads with a connection each. RunTasks runs posted jobs one by one in order, and continuations
 * are called there, not on the caller's thread. The first job that needs a token registers for it;
 * storing the token wakes RunStream, which then long-polls for messages. _mutex guards the token
 * and the job queue, and both threads wait on the same condition variable.
 */
#include "platform/push/PushMessaging.h"

#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace orbitune::push {
namespace {

using nlohmann::json;

// The limit for a whole request; the long poll adds its own waiting time to it.
constexpr std::chrono::seconds RequestTimeout{10};

// A member that is not text reads as empty: the service's answers are outside input.
std::string Text(const json& object, const char* key) {
    if (!object.is_object()) {
        return {};
    }
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>()
                                                         : std::string();
}

// Only an item that is not an object is rejected; absent fields read as empty. Data values that
// are not text are skipped, so {"level": "3", "coins": 5} keeps only level.
std::optional<PushMessage> ReadMessage(const json& item) {
    if (!item.is_object()) {
        return std::nullopt;
    }
    PushMessage message;
    message.messageId = Text(item, "id");
    message.from = Text(item, "topic");
    const auto notification = item.find("notification");
    if (notification != item.end() && notification->is_object()) {
        message.notification =
            PushNotification{Text(*notification, "title"), Text(*notification, "body")};
    }
    const auto data = item.find("data");
    if (data != item.end() && data->is_object()) {
        for (const auto& [key, value] : data->items()) {
            if (value.is_string()) {
                message.data[key] = value.get<std::string>();
            }
        }
    }
    return message;
}

}  // namespace

PushMessaging::PushMessaging(PushOptions options)
    : _options(std::move(options)),
      _tasks([this] { RunTasks(); }),
      _stream([this] { RunStream(); }) {}

// The flag must be set before the wake-ups, so that requests cut short see a stop. Jobs still
// queued are discarded and their continuations are not called.
PushMessaging::~PushMessaging() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _tasksConnection.Wake();
    _streamConnection.Wake();
    _tasks.join();
    _stream.join();
}

// A base ending in "v1" or in "v1/" gives "v1/register" for "register". An empty base gets no
// slash.
std::string PushMessaging::Endpoint(const std::string& path) const {
    std::string base = _options.serviceUrl;
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    return base + path;
}

App PushMessaging::DefaultInstance() const {
    return App{_options.appName, _options.serviceUrl};
}

bool PushMessaging::hasToken() const {
    std::lock_guard lock(_mutex);
    return !_token.empty();
}

SdkHandlerId PushMessaging::AddTokenReceived(std::function<void(const std::string&)> handler) {
    // Each handler hears the token once, whether from the registration it starts or, when
    // the token came earlier, from a replay.
    auto heard = std::make_shared<std::atomic<bool>>(false);
    const SdkHandlerId id =
        TokenReceived.Add([handler = std::move(handler), heard](const std::string& token) {
            // The exchange lets just the first delivery through, even if two arrive together.
            if (!heard->exchange(true)) {
                handler(token);
            }
        });
    // Posted after Add because the job needs the id. If this job does the registering,
    // EnsureRegistered raises the token to every handler and the RaiseTo below would repeat it for
    // this one; the heard flag drops the repeat.
    Post([this, id] {
        std::string error;
        if (!EnsureRegistered(error)) {
            Log::Warning("Push messaging: " + error);
            return;
        }
        TokenReceived.RaiseTo(id, CurrentToken());
    });
    return id;
}

std::string PushMessaging::CurrentToken() const {
    std::lock_guard lock(_mutex);
    return _token;
}

void PushMessaging::Post(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_all();
}

void PushMessaging::RunTasks() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (_jobs.empty()) {
            _wake.wait(lock);
            continue;
        }
        std::function<void()> job = std::move(_jobs.front());
        _jobs.pop_front();
        // Jobs lock the mutex themselves, through hasToken for example, and may post further jobs.
        lock.unlock();
        job();
        lock.lock();
    }
}

// A status set in the options wins. Otherwise only the form of the service address is judged,
// without contacting it.
DependencyStatus PushMessaging::CheckDependencies() const {
    if (_options.dependencyStatus) {
        return *_options.dependencyStatus;
    }
    const std::string& url = _options.serviceUrl;
    if (url.empty()) {
        return DependencyStatus::UnavailableMissing;
    }
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    return web ? DependencyStatus::Available : DependencyStatus::UnavailableInvalid;
}

void PushMessaging::CheckAndFixDependenciesAsync(
    std::function<void(DependencyStatus)> continuation) {
    Post([this, continuation = std::move(continuation)] { continuation(CheckDependencies()); });
}

// Called only from jobs on the tasks thread, so two registrations cannot overlap. A failure stores
// nothing, and the next job that needs a token tries again.
bool PushMessaging::EnsureRegistered(std::string& error) {
    if (hasToken()) {
        return true;
    }
    const json request{{"app", _options.appName}};
    // Invalid UTF-8 in the name is replaced; by default dump would throw.
    const std::string requestText = request.dump(-1, ' ', false, json::error_handler_t::replace);
    const PushReply reply =
        _tasksConnection.Post(Endpoint("register"), "", requestText, RequestTimeout);
    if (!reply.Ok()) {
        error = "registration failed: " + reply.Problem();
        return false;
    }
    // Without exceptions, unreadable JSON gives a discarded value, which Text reads as empty, so
    // it ends in the missing token error below.
    const json answer = json::parse(reply.body, nullptr, false);
    const std::string token = Text(answer, "token");
    if (token.empty()) {
        error = "registration failed: the push service sent no token";
        return false;
    }
    {
        std::lock_guard lock(_mutex);
        _token = token;
    }
    _wake.notify_all();
    // Raised with the mutex released, since a handler may call hasToken, which locks it.
    TokenReceived.Raise(token);
    return true;
}

// Once the job runs, the continuation is called exactly once. isCompleted is true even on failure,
// so callers must look at isFaulted.
void PushMessaging::SubscribeAsync(std::string topic,
                                   std::function<void(const TaskResult&)> continuation) {
    Post([this, topic = std::move(topic), continuation = std::move(continuation)] {
        TaskResult result;
        result.isCompleted = true;
        std::string error;
        if (!EnsureRegistered(error)) {
            result.isFaulted = true;
            result.error = error;
            continuation(result);
            return;
        }
        const PushReply reply = _tasksConnection.Post(
            Endpoint("subscribe"), CurrentToken(),
            json{{"topic", topic}}.dump(-1, ' ', false, json::error_handler_t::replace),
            RequestTimeout);
        if (!reply.Ok()) {
            result.isFaulted = true;
            // A request that fails while the client is stopping counts as cancelled as well as
            // faulted.
            result.isCanceled = _stopping.load();
            result.error = reply.Problem();
        }
        continuation(result);
    });
}

void PushMessaging::WaitBeforeRetry(std::chrono::milliseconds delay) {
    std::unique_lock lock(_mutex);
    // The predicate keeps notifications for new jobs from ending the wait early; only a stop does.
    _wake.wait_for(lock, delay, [this] { return _stopping.load(); });
}

// Nothing is requested until a token exists. Failed polls back off by doubling: with retryDelay 1
// s and retryCap 5 s the waits are 1, 2, 4, 5, 5. A success resets the delay and polls again at
// once.
void PushMessaging::RunStream() {
    std::chrono::milliseconds delay = _options.retryDelay;
    while (!_stopping.load()) {
        std::string token;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping.load() || !_token.empty(); });
            token = _token;
        }
        if (_stopping.load()) {
            break;
        }
        const std::string url = Endpoint("messages?after=" + std::to_string(_lastSeen) +
                                         "&wait=" + std::to_string(_options.pollSeconds.count()));
        // The time limit exceeds the wait asked of the service, so a quiet poll can be answered
        // before it counts as a timeout.
        const PushReply reply =
            _streamConnection.Get(url, token, _options.pollSeconds + RequestTimeout);
        if (_stopping.load()) {
            break;
        }
        if (!reply.Ok()) {
            WaitBeforeRetry(delay);
            delay = std::min(delay * 2, _options.retryCap);
            continue;
        }
        delay = _options.retryDelay;
        DeliverMessages(reply.body);
    }
}

void PushMessaging::DeliverMessages(const std::string& body) {
    const json answer = json::parse(body, nullptr, false);
    const auto messages = answer.is_object() ? answer.find("messages") : answer.end();
    if (!answer.is_object() || messages == answer.end() || !messages->is_array()) {
        Log::Warning("The push service sent a message list that cannot be read");
        return;
    }
    for (const json& item : *messages) {
        if (item.is_object() && item.contains("seq") && item["seq"].is_number_integer()) {
            // Moves forward before the item is read, so one that cannot be used is not asked for
            // again. From 7, the numbers 9 then 8 leave it at 9, yet both messages are delivered.
            _lastSeen = std::max(_lastSeen, item["seq"].get<long long>());
        }
        if (std::optional<PushMessage> message = ReadMessage(item)) {
            MessageReceived.Raise(*message);
        }
    }
}

}  // namespace orbitune::push
