#pragma once

#include "platform/io/HttpTransfer.h"

#include <atomic>
#include <chrono>
#include <string>

namespace orbitune::push {

struct PushReply {
    // 0 when no answer came (refused, timed out, stopped).
    long status = 0;
    std::string body;
    // Empty exactly when an answer came.
    std::string error;

    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
    // What went wrong, for a log line.
    std::string Problem() const;
};

// One thread's line to the push service: JSON requests through libcurl that another
// thread can cut short (Wake) when the client stops. Not shared between threads.
class PushConnection {
  public:
    explicit PushConnection(const std::atomic<bool>& stopping);
    ~PushConnection();
    PushConnection(const PushConnection&) = delete;
    PushConnection& operator=(const PushConnection&) = delete;

    // `bearer` goes in the Authorization header, never into the address.
    // Bounded by `limits` (the HTTP layer's, one set per kind of answer).
    PushReply Post(const std::string& url, const std::string& bearer, const std::string& json,
                   const HttpLimits& limits);
    PushReply Get(const std::string& url, const std::string& bearer, const HttpLimits& limits);
    // Any thread: a request under way returns at once.
    void Wake();

  private:
    PushReply Perform(const std::string& url, const std::string& bearer, const std::string* json,
                      const HttpLimits& limits);

    const std::atomic<bool>& _stopping;
    void* _multi;
};

}  // namespace orbitune::push
