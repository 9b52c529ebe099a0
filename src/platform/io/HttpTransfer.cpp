/*
 * Sets up a libcurl transfer from a set of limits and collects its body in memory, so the size
 * limit is enforced both by libcurl and by the write callback.
 */
#include "platform/io/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>

namespace orbitune {

size_t HttpBody::Write(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<HttpBody*>(user);
    const size_t length = size * count;
    // Checked before the append, so bytes never exceeds the limit: with maxBytes 100 and 60 held,
    // 40 more fit, but 41 are refused whole.
    if (self->maxBytes > 0 &&
        static_cast<std::int64_t>(self->bytes.size() + length) > self->maxBytes) {
        self->tooLarge = true;
        return 0;  // anything but `length` aborts the transfer
    }
    self->bytes.insert(self->bytes.end(), data, data + length);
    return length;
}

void ApplyHttpLimits(void* handle, const HttpLimits& limits, HttpBody& body) {
    CURL* easy = static_cast<CURL*>(handle);
    body.maxBytes = limits.maxBytes;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A negative count means unlimited redirects to libcurl; here it turns following off, as zero
    // does.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // At least 1, because libcurl reads 0 as its own default timeout.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<std::int64_t>(1, limits.connectTimeout.count())));
    if (limits.totalTimeout.count() > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    }
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedLimit);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedTime.count()));
    if (limits.maxBytes > 0) {
        // Rejects an oversized announced length early, without setting tooLarge.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpBody::Write);
    // libcurl keeps this pointer, so body must stay in place until the transfer ends.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
}

}  // namespace orbitune
