#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// How a request ended. The kinds stay apart because callers judge success
// differently: one treats an HTTP error status as a usable answer, others do not.
enum class HttpOutcome {
    Success,
    // Nothing usable arrived: refused, unreachable, timed out, aborted, too large,
    // a missing file, or the request was cancelled.
    ConnectionError,
    // The server answered with a status of 400 or above; its body is delivered.
    HttpError,
    // The transfer succeeded but its body could not be turned into the asked-for
    // result (a picture that is not an image, an MP3 that does not decode).
    DecodeError,
};

struct HttpResponse {
    std::string url;
    HttpOutcome outcome = HttpOutcome::ConnectionError;
    // The final HTTP status; 0 for file:// and when no answer came.
    long status = 0;
    // The libcurl result code (0 = CURLE_OK).
    int curlCode = 0;
    // Empty exactly when the outcome is Success.
    std::string error;
    bool cancelled = false;
    // The body as received; delivered for HttpError too. Converted results
    // (textures, clips) release it once converted.
    std::vector<std::uint8_t> body;

    std::string_view Text() const {
        return {reinterpret_cast<const char*>(body.data()), body.size()};
    }
    std::span<const std::uint8_t> Bytes() const { return body; }

    bool Succeeded() const { return outcome == HttpOutcome::Success; }
    bool IsConnectionError() const { return outcome == HttpOutcome::ConnectionError; }
    bool IsHttpError() const { return outcome == HttpOutcome::HttpError; }
    bool IsDecodeError() const { return outcome == HttpOutcome::DecodeError; }
    bool IsCancelled() const { return cancelled; }
    bool HasError() const { return !error.empty(); }
};

// A response whose body was converted off the main thread into a value (a texture,
// an audio clip). `value` is set when the body was converted: exactly when
// `response.Succeeded()`, or also for an HTTP error status when the request converts
// every answer.
template <class T>
struct HttpContent {
    HttpResponse response;
    std::shared_ptr<T> value;
};

}  // namespace orbitune
