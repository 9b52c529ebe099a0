/*
 * Issues tokens over HTTP, records which tokens follow a topic, and copies each sent message into
 * the queue of every follower, where a long poll picks it up. Mount ties the routes to the
 * handlers, which share the maps, counters and stop flag under one mutex. A client registers, then
 * subscribes, then polls; a message sent before it subscribed does not reach it. Send fills the
 * queues and wakes the sleeping polls, and Shutdown wakes them for good.
 */
#include "PushService.h"

#include <algorithm>
#include <fstream>
#include <random>

namespace orbitune::pushservice {
namespace {

using nlohmann::json;

void Answer(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& response, int status, const std::string& why) {
    Answer(response, status, json{{"error", why}});
}

// Parsing runs with exceptions off, so malformed text and non-object JSON both come back as null.
// Text then reads every member as empty, and the handlers answer 400 through their topic check.
json ParseObject(const std::string& body) {
    json parsed = json::parse(body, nullptr, false);
    return parsed.is_object() ? parsed : json();
}

std::string Text(const json& object, const char* key) {
    const auto member = object.is_object() ? object.find(key) : object.end();
    return object.is_object() && member != object.end() && member->is_string()
               ? member->get<std::string>()
               : std::string();
}

bool ValidTopic(const std::string& topic) {
    return !topic.empty() && topic.size() <= 200 &&
           std::all_of(topic.begin(), topic.end(), [](char c) {
               // std::isalnum is undefined for negative values, which a plain char can hold for
               // bytes above 127, hence the cast.
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ||
                      c == '.' || c == '~' || c == '%';
           });
}

}  // namespace

// Each byte becomes two digits, so RandomHex(32) returns 64 characters; byte 175 gives 10 and 15,
// written "af". If the device cannot be read, std::random_device supplies the byte.
std::string RandomHex(size_t bytes) {
    std::ifstream source("/dev/urandom", std::ios::binary);
    std::string out;
    static const char* digits = "0123456789abcdef";
    for (size_t i = 0; i < bytes; ++i) {
        unsigned char byte = 0;
        if (!source.read(reinterpret_cast<char*>(&byte), 1)) {
            byte = static_cast<unsigned char>(std::random_device{}());
        }
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Differences are collected rather than returned at once, so for equal lengths the time does
    // not tell where the first mismatch lies.
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

PushService::PushService(std::string senderKey) : _senderKey(std::move(senderKey)) {}

// The handlers capture this, so the service must outlive the server's use of them.
void PushService::Mount(httplib::Server& server) {
    server.Post("/register", [this](const auto& rq, auto& rs) { Register(rq, rs); });
    server.Post("/subscribe", [this](const auto& rq, auto& rs) { Subscribe(rq, rs); });
    server.Get("/messages", [this](const auto& rq, auto& rs) { Messages(rq, rs); });
    server.Post("/send", [this](const auto& rq, auto& rs) { Send(rq, rs); });
}

void PushService::Shutdown() {
    {
        // Setting the flag under the mutex closes the gap between a poll's check and its sleep;
        // otherwise the notification could fall into that gap and be missed.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _arrived.notify_all();
}

std::string PushService::Bearer(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    return header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : std::string();
}

// Reads _queues without locking, so the caller must already hold _mutex.
std::string PushService::KnownToken(const httplib::Request& request) const {
    const std::string token = Bearer(request);
    return !token.empty() && _queues.count(token) ? token : std::string();
}

void PushService::Register(const httplib::Request&, httplib::Response& response) {
    const std::string token = RandomHex(32);
    std::lock_guard lock(_mutex);
    // An evicted token has to leave all three containers. If it stayed in _subscribers, Send would
    // recreate its queue through operator[] and the token would count as known again.
    if (_tokenOrder.size() >= MaxTokens) {
        // The oldest installation makes room; it registers again on its next launch.
        const std::string oldest = _tokenOrder.front();
        _tokenOrder.pop_front();
        _queues.erase(oldest);
        for (auto& [topic, tokens] : _subscribers) {
            tokens.erase(oldest);
        }
    }
    _tokenOrder.push_back(token);
    // Creates the empty queue whose presence makes KnownToken accept the token.
    _queues[token];
    Answer(response, 200, json{{"token", token}});
}

void PushService::Subscribe(const httplib::Request& request, httplib::Response& response) {
    const json body = ParseObject(request.body);
    const std::string topic = Text(body, "topic");
    std::lock_guard lock(_mutex);
    const std::string token = KnownToken(request);
    if (token.empty()) {
        Refuse(response, 401, "unknown installation token");
        return;
    }
    if (!ValidTopic(topic)) {
        Refuse(response, 400, "a topic is letters, digits and _-.~% only");
        return;
    }
    _subscribers[topic].insert(token);
    Answer(response, 200, json::object());
}

void PushService::Messages(const httplib::Request& request, httplib::Response& response) {
    long long after = 0;
    long long waitSeconds = 20;
    try {
        if (request.has_param("after")) {
            after = std::stoll(request.get_param_value("after"));
        }
        if (request.has_param("wait")) {
            waitSeconds = std::stoll(request.get_param_value("wait"));
        }
    } catch (const std::exception&) {
        Refuse(response, 400, "after and wait are whole numbers");
        return;
    }
    // A negative wait becomes 0 and answers at once; 120 is cut to 30 seconds.
    const auto wait =
        std::clamp(std::chrono::seconds(waitSeconds), std::chrono::seconds(0), MaxWait);
    std::unique_lock lock(_mutex);
    const std::string token = KnownToken(request);
    if (token.empty()) {
        Refuse(response, 401, "unknown installation token");
        return;
    }
    // The queue is looked up afresh on each check because the wait releases the mutex, and
    // Register may evict this token meanwhile.
    auto pending = [&] {
        auto queue = _queues.find(token);
        return queue != _queues.end() &&
               std::any_of(queue->second.begin(), queue->second.end(),
                           [&](const Queued& q) { return q.seq > after; });
    };
    // Any Send wakes every poll, and the predicate puts those without news back to sleep. A
    // timeout is no error: it answers 200 with an empty list.
    _arrived.wait_for(lock, wait, [&] { return _stopping || pending(); });
    json messages = json::array();
    auto queue = _queues.find(token);
    if (queue != _queues.end()) {
        // What the installation has seen is no longer kept.
        std::erase_if(queue->second, [&](const Queued& q) { return q.seq <= after; });
        // Messages are copied and stay queued until a later poll confirms them. With 5, 6 and 7
        // queued, after=6 drops 5 and 6 and returns 7, and asking again returns 7 again.
        for (const Queued& q : queue->second) {
            messages.push_back(q.message);
        }
    }
    Answer(response, 200, json{{"messages", messages}});
}

void PushService::Send(const httplib::Request& request, httplib::Response& response) {
    if (!SameSecret(Bearer(request), _senderKey)) {
        Refuse(response, 401, "a sender must show the sender key");
        return;
    }
    const json body = ParseObject(request.body);
    const std::string topic = Text(body, "topic");
    if (!ValidTopic(topic)) {
        Refuse(response, 400, "a message needs a topic of letters, digits and _-.~% only");
        return;
    }
    json message{{"topic", topic}};
    // operator[] on a const object requires the key to exist, so contains has to come first.
    if (body.contains("notification") && body["notification"].is_object()) {
        const json& n = body["notification"];
        message["notification"] = {{"title", Text(n, "title")}, {"body", Text(n, "body")}};
    }
    if (body.contains("data") && body["data"].is_object()) {
        message["data"] = body["data"];
    }
    size_t recipients = 0;
    {
        std::lock_guard lock(_mutex);
        // Appended rather than "m" + ...: GCC 12 at -O3 reports a false -Wrestrict there.
        std::string id(1, 'm');
        id += std::to_string(++_lastMessage);
        message["id"] = id;
        for (const std::string& token : _subscribers[topic]) {
            std::deque<Queued>& queue = _queues[token];
            json copy = message;
            // Sequence numbers are shared by all queues: the first message to two subscribers gets
            // seq 1 and 2 under the single id m1. Within one queue they rise but may skip.
            copy["seq"] = ++_lastSeq;
            queue.push_back({_lastSeq, std::move(copy)});
            // A full queue loses its oldest message, even one that was not fetched yet.
            while (queue.size() > MaxQueued) {
                queue.pop_front();
            }
            ++recipients;
        }
        Answer(response, 200, json{{"id", message["id"]}, {"recipients", recipients}});
    }
    // Notifying after the lock is released lets woken polls take the mutex without first blocking
    // on this thread.
    _arrived.notify_all();
}

}  // namespace orbitune::pushservice
