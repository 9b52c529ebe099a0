/*
 * Limits requests per key by working out the refill from the time passed when a key is next used,
 * with no timer. One mutex covers the whole table, and ForgetFullBuckets relies on Take holding
 * it.
 */
#include "RateLimiter.h"

#include <algorithm>

namespace orbitune::server {

namespace {

constexpr size_t kSweepAbove = 10000;

}  // namespace

RateLimiter::RateLimiter(double perMinute, double burst)
    : _perSecond(perMinute / 60.0), _burst(burst) {}

bool RateLimiter::Take(const std::string& key, Clock::time_point now, double& retryAfterSeconds) {
    std::lock_guard lock(_mutex);
    if (_buckets.size() > kSweepAbove) {
        ForgetFullBuckets(now);
    }
    auto [found, added] = _buckets.try_emplace(key, Bucket{_burst, now});
    Bucket& bucket = found->second;
    const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    bucket.tokens = std::min(_burst, bucket.tokens + std::max(0.0, elapsed) * _perSecond);
    bucket.updated = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        retryAfterSeconds = 0;
        return true;
    }
    // At 12 a minute, 0.2 a second, a bucket holding 0.5 tokens gives 2.5 seconds.
    retryAfterSeconds = (1.0 - bucket.tokens) / _perSecond;
    return false;
}

void RateLimiter::ForgetFullBuckets(Clock::time_point now) {
    std::erase_if(_buckets, [&](const auto& entry) {
        const double elapsed = std::chrono::duration<double>(now - entry.second.updated).count();
        // Dropping a full bucket changes nothing, since Take creates a missing one with the full
        // burst.
        return entry.second.tokens + elapsed * _perSecond >= _burst;
    });
}

}  // namespace orbitune::server
