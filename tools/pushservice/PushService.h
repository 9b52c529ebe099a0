#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace orbitune::pushservice {

// The loopback push service: hands out tokens to game installations, keeps their topic
// subscriptions and queues the messages a sender sends to a topic for every subscribed
// installation, which fetches them by long polling. Installations prove themselves with
// their token; senders with the sender key. Everything is held in memory.
class PushService {
  public:
    static constexpr size_t MaxTokens = 10000;
    static constexpr size_t MaxQueued = 100;
    static constexpr std::chrono::seconds MaxWait{30};

    explicit PushService(std::string senderKey);

    // Routes: POST /register, POST /subscribe, GET /messages, POST /send.
    void Mount(httplib::Server& server);
    // Lets every waiting poll answer (before the server stops).
    void Shutdown();

  private:
    struct Queued {
        long long seq;
        nlohmann::json message;
    };

    void Register(const httplib::Request& request, httplib::Response& response);
    void Subscribe(const httplib::Request& request, httplib::Response& response);
    void Messages(const httplib::Request& request, httplib::Response& response);
    void Send(const httplib::Request& request, httplib::Response& response);
    // The token of a known installation in the Authorization header, or empty.
    std::string KnownToken(const httplib::Request& request) const;
    static std::string Bearer(const httplib::Request& request);

    const std::string _senderKey;
    mutable std::mutex _mutex;
    std::condition_variable _arrived;
    std::deque<std::string> _tokenOrder;
    std::map<std::string, std::deque<Queued>> _queues;          // by token
    std::map<std::string, std::set<std::string>> _subscribers;  // by topic
    long long _lastSeq = 0;
    long long _lastMessage = 0;
    bool _stopping = false;
};

// 32 random bytes as hex, from the system's random source.
std::string RandomHex(size_t bytes);
// Constant-time comparison of two secrets.
bool SameSecret(const std::string& a, const std::string& b);

}  // namespace orbitune::pushservice
