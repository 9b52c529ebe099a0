#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orbitune::server {

// Token buckets by key (an address, a player): each holds up to `burst` requests and
// refills at `perMinute`. Buckets that have refilled completely are forgotten, so the
// table holds only keys seen lately.
class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double perMinute, double burst);

    // Takes one request from the key's bucket; false (and how long until one is free)
    // when it is empty.
    bool Take(const std::string& key, Clock::time_point now, double& retryAfterSeconds);
    bool Take(const std::string& key, double& retryAfterSeconds) {
        return Take(key, Clock::now(), retryAfterSeconds);
    }

  private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    void ForgetFullBuckets(Clock::time_point now);

    const double _perSecond;
    const double _burst;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace orbitune::server
