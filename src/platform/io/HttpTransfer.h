#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// The limits every network reader of the game works within: what a body may hold and how
// long a transfer may take. One kind of download has one set (a song, a feed, a push
// message list); a reader never goes without.
struct HttpLimits {
    // Bodies larger than this fail as a connection-level error; 0 = no limit.
    std::int64_t maxBytes = 256 * 1024 * 1024;
    std::chrono::milliseconds connectTimeout{15000};
    // The whole transfer, connection included; 0 = none (a download is then bounded by
    // the speed rules below and the client's average-speed rule).
    std::chrono::milliseconds totalTimeout{0};
    // A transfer slower than lowSpeedLimit bytes per second for lowSpeedTime is abandoned.
    long lowSpeedLimit = 1024;
    std::chrono::seconds lowSpeedTime{30};
    long maxRedirects = 10;
};

// The body of one transfer as it arrives, held up to its limit: past it the transfer is
// cut off and tooLarge says why.
struct HttpBody {
    std::int64_t maxBytes = 0;
    bool tooLarge = false;
    std::vector<std::uint8_t> bytes;

    // A libcurl write callback; `user` is the HttpBody.
    static size_t Write(char* data, size_t size, size_t count, void* user);
    std::string_view Text() const {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
};

// The one way a libcurl transfer of the game is set up: http and https only (also after
// a redirect; local files are read by LocalFile, never by libcurl), certificates checked,
// no signals, the limits applied and the body collected into `body`. `easy` is the
// transfer's CURL handle; libcurl's header stays in the source.
void ApplyHttpLimits(void* easy, const HttpLimits& limits, HttpBody& body);

}  // namespace orbitune
