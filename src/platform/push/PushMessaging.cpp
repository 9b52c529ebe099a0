/*
 * Registers with a push service for a token, subscribes to topics and raises the messages it
 * receives by long polling. One thread takes jobs from a queue, so registration and subscriptions
 * run one after another; the other waits until a token exists, then polls in a loop and raises
 * what passes the sequence, count and rate checks. `_mutex` guards the token and the queue, and
 * both threads sleep on the one condition variable `_wake`. Handlers and continuations run with
 * the mutex released, so they may post further work.
 */
#include "platform/push/PushMessaging.h"

#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace orbitune::push {
namespace {

using nlohmann::json;

constexpr std::chrono::seconds RequestTimeout{10};

// The limits of one kind of answer: at most `bytes`, all of it within `seconds`.
HttpLimits AnswerLimits(std::int64_t bytes, std::chrono::seconds seconds) {
    HttpLimits limits;
    limits.maxBytes = bytes;
    limits.connectTimeout = std::chrono::seconds(10);
    limits.totalTimeout = seconds;
    // As long as the total time, because a held poll may send nothing for most of it.
    limits.lowSpeedTime = seconds;
    limits.maxRedirects = 0;
    return limits;
}

// At most `limit` bytes of `text`, ended on a whole UTF-8 character, with control
// characters (line breaks included) made spaces.
std::string Bounded(std::string text, size_t limit) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            c = ' ';
        }
    }
    // text[cut] is the first byte left out. While it is a continuation byte, cutting there would
    // split a character, so the cut moves back: with a limit of 120 and a two-byte character at
    // 119 and 120, 119 bytes are kept.
    if (text.size() > limit) {
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
    }
    return text;
}

// A member that is not text reads as empty: the service's answers are outside input.
std::string Text(const json& object, const char* key) {
    if (!object.is_object()) {
        return {};
    }
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>()
                                                         : std::string();
}

std::optional<PushMessage> ReadMessage(const json& item) {
    if (!item.is_object()) {
        return std::nullopt;
    }
    PushMessage message;
    message.messageId = Bounded(Text(item, "id"), PushMessaging::kMaxTitleBytes);
    message.from = Bounded(Text(item, "topic"), PushMessaging::kMaxTitleBytes);
    const auto notification = item.find("notification");
    if (notification != item.end() && notification->is_object()) {
        message.notification =
            PushNotification{Bounded(Text(*notification, "title"), PushMessaging::kMaxTitleBytes),
                             Bounded(Text(*notification, "body"), PushMessaging::kMaxTextBytes)};
    }
    const auto data = item.find("data");
    if (data != item.end() && data->is_object()) {
        for (const auto& [key, value] : data->items()) {
            // Only stored entries count towards the limit. Keys that become equal when cut share
            // one entry, which keeps the later value.
            if (message.data.size() >= PushMessaging::kMaxDataEntries) {
                break;
            }
            if (value.is_string()) {
                message.data[Bounded(key, PushMessaging::kMaxTitleBytes)] =
                    Bounded(value.get<std::string>(), PushMessaging::kMaxDataBytes);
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

// The flag is set under the mutex so that a thread about to sleep on `_wake` cannot miss the
// notification, and before the two Wake calls so that the request loops see it. Jobs still queued
// are discarded and their continuations do not run. This must not run on one of the client's own
// threads, which would then join itself.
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
    // `heard` is held by shared_ptr because a std::function must be copyable, and copies of the
    // handler have to share one flag.
    const SdkHandlerId id =
        TokenReceived.Add([handler = std::move(handler), heard](const std::string& token) {
            if (!heard->exchange(true)) {
                handler(token);
            }
        });
    Post([this, id] {
        std::string error;
        if (!EnsureRegistered(error)) {
            // The failed subscription that follows is the warning; this is its reason.
            Log::Info("Push messaging: " + error);
            return;
        }
        // Reaches the handler when the token was there before; after a fresh registration Raise
        // has already called it, and `heard` stops this second call.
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
    // Both threads may be waiting on `_wake`; waking just one could pick the stream thread and
    // leave the job lying.
    _wake.notify_all();
}

void PushMessaging::RunTasks() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (_jobs.empty()) {
            _wake.wait(lock);
            continue;
        }
        // The job is moved out and run unlocked: it may block on the network, and it may take
        // `_mutex` itself, for instance through hasToken.
        std::function<void()> job = std::move(_jobs.front());
        _jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

// Looks only at the text of the address and sends nothing, so Available does not mean that the
// service answers.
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

bool PushMessaging::EnsureRegistered(std::string& error) {
    if (hasToken()) {
        return true;
    }
    const json request{{"app", _options.appName}};
    // Invalid UTF-8 in the name is replaced here; by default dump would throw on it.
    const std::string requestText = request.dump(-1, ' ', false, json::error_handler_t::replace);
    const PushReply reply =
        _tasksConnection.Post(Endpoint("register"), "", requestText,
                              AnswerLimits(_options.maxAnswerBytes, RequestTimeout));
    if (!reply.Ok()) {
        error = "registration failed: " + reply.Problem();
        return false;
    }
    // With exceptions off, bad JSON gives a discarded value, which Text reads as no token.
    const json answer = json::parse(reply.body, nullptr, false);
    const std::string token = Text(answer, "token");
    if (token.empty()) {
        error = "registration failed: the push service sent no token";
        return false;
    }
    {
        // The token is stored before it is announced, so handlers find hasToken true, and the lock
        // is released first because they may take it.
        std::lock_guard lock(_mutex);
        _token = token;
    }
    _wake.notify_all();
    TokenReceived.Raise(token);
    return true;
}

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
            AnswerLimits(_options.maxAnswerBytes, RequestTimeout));
        if (!reply.Ok()) {
            result.isFaulted = true;
            result.isCanceled = _stopping.load();
            result.error = reply.Problem();
        }
        continuation(result);
    });
}

// Returns early only for a stop: a notification for a new job leaves the condition false and the
// wait goes on. A zero or negative delay returns at once.
void PushMessaging::WaitBeforeRetry(std::chrono::milliseconds delay) {
    std::unique_lock lock(_mutex);
    _wake.wait_for(lock, delay, [this] { return _stopping.load(); });
}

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
        // Taken before the request, so the interval runs from the start of the poll: by default an
        // answer after 300 ms leaves 700 ms to wait, and a poll held longer than a second adds
        // none.
        const auto polled = std::chrono::steady_clock::now();
        // The service may hold the poll for `pollSeconds`, so the time limit is that plus
        // RequestTimeout: 20 + 10 = 30 seconds by default.
        const PushReply reply = _streamConnection.Get(
            url, token, AnswerLimits(_options.maxListBytes, _options.pollSeconds + RequestTimeout));
        // A stop ends the request with an error; leaving here keeps it from being handled as a
        // failed poll.
        if (_stopping.load()) {
            break;
        }
        // A service that answers at once, again and again, is not polled faster for it.
        WaitBeforeRetry(std::chrono::duration_cast<std::chrono::milliseconds>(
            polled + _options.minPollInterval - std::chrono::steady_clock::now()));
        if (!reply.Ok()) {
            WaitBeforeRetry(delay);
            // With the defaults the waits are 1, 2, 4, 8, 16 and then 30 seconds, until a poll
            // succeeds.
            delay = std::min(delay * 2, _options.retryCap);
            continue;
        }
        delay = _options.retryDelay;
        DeliverMessages(reply.body);
    }
}

// Room grows by one message per `refill`, up to `burst`, and fractions are kept. With the defaults
// five messages pass at once; five seconds later the room is about 0.5 and a sixth is refused, and
// after five more it is about 1 and one passes.
bool PushMessaging::TakeFromRate() {
    const auto now = std::chrono::steady_clock::now();
    const double burst = std::max(1, _options.burst);
    if (_roomAt == std::chrono::steady_clock::time_point{}) {
        _room = burst;
    } else {
        const double refill = std::max<double>(1.0, static_cast<double>(_options.refill.count()));
        const double since = std::chrono::duration<double, std::milli>(now - _roomAt).count();
        _room = std::min(burst, _room + since / refill);
    }
    _roomAt = now;
    if (_room < 1.0) {
        return false;
    }
    _room -= 1.0;
    return true;
}

void PushMessaging::DeliverMessages(const std::string& body) {
    const json answer = json::parse(body, nullptr, false);
    const auto messages = answer.is_object() ? answer.find("messages") : answer.end();
    if (!answer.is_object() || messages == answer.end() || !messages->is_array()) {
        Log::Warning("The push service sent a message list that cannot be read");
        return;
    }
    int taken = 0;
    int passedOver = 0;
    int dropped = 0;
    int malformed = 0;
    for (const json& item : *messages) {
        // Each message once, in order: one without a new sequence number is not taken.
        const auto seq = item.is_object() ? item.find("seq") : item.end();
        if (!item.is_object() || seq == item.end() || !seq->is_number_integer() ||
            seq->get<long long>() <= _lastSeen) {
            ++malformed;
            continue;
        }
        // Moved on before the limits are applied, so a message passed over or dropped is not asked
        // for again: the next poll's `after` already covers it.
        _lastSeen = seq->get<long long>();
        if (taken >= _options.maxMessagesPerAnswer) {
            ++passedOver;
            continue;
        }
        // Messages the rate refuses count as taken too. Of 25 new messages in one answer, with
        // full room and the defaults, 20 are taken, of which 5 are raised and 15 dropped, and 5
        // are passed over.
        ++taken;
        if (!TakeFromRate()) {
            ++dropped;
            continue;
        }
        if (std::optional<PushMessage> message = ReadMessage(item)) {
            MessageReceived.Raise(*message);
        }
    }
    if (malformed > 0) {
        Log::Warning("The push service sent " + std::to_string(malformed) +
                     " messages without a new sequence number; they were passed over");
    }
    if (passedOver > 0) {
        Log::Warning("The push service sent " + std::to_string(taken + passedOver) +
                     " messages in one answer; " + std::to_string(passedOver) + " past the first " +
                     std::to_string(_options.maxMessagesPerAnswer) + " were passed over");
    }
    if (dropped > 0) {
        Log::Warning("Push messages came faster than the game shows them; " +
                     std::to_string(dropped) + " were dropped");
    }
}

}  // namespace orbitune::push
