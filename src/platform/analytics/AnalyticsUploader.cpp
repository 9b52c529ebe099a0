/*
 * Checks collector addresses with libcurl's URL parser and posts JSON bodies with its easy
 * interface. Post builds a new handle for each call, so no connection or option carries over and
 * the object itself stays unchanged. A call succeeds only if the transfer completes and the status
 * is 2xx; otherwise the failure text goes to `error`. Nothing is retried here.
 */
#include "platform/analytics/AnalyticsUploader.h"

#include "platform/io/HttpTransfer.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cstring>
#include <memory>

namespace orbitune::analytics {

namespace {

// libcurl calls this repeatedly during a transfer; a nonzero result stops it, and Post then
// returns false as for other transfer errors.
int AbortWhenAsked(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* flag = static_cast<const std::atomic<bool>*>(abort);
    return flag && flag->load() ? 1 : 0;
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

}  // namespace

AnalyticsUploader::AnalyticsUploader(std::string collectorUrl, Options options)
    : _url(std::move(collectorUrl)), _options(options) {}

// Neither the constructor nor Post runs this check, so it has to be made separately.
bool AnalyticsUploader::IsCollectorUrl(std::string_view url, std::string& why) {
    std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
    // The parser needs a terminated string, which a string_view does not promise.
    std::string text(url);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        why = "not a URL";
        return false;
    }
    char* scheme = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) {
        why = "no scheme";
        return false;
    }
    bool web = std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0;
    if (!web) {
        why = fmt::format("scheme \"{}\" is not http or https", scheme);
    }
    // The scheme is libcurl's allocation; it is freed only after the message above has used it.
    curl_free(scheme);
    return web;
}

bool AnalyticsUploader::Post(const std::string& jsonBody, std::string& error,
                             const std::atomic<bool>* abort) const {
    std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    if (!easy) {
        error = "libcurl could not start a transfer";
        return false;
    }
    std::unique_ptr<curl_slist, ListCleanup> headers(
        curl_slist_append(nullptr, "Content-Type: application/json"));
    CURL* e = easy.get();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(e, CURLOPT_URL, _url.c_str());
    // The collector's answer is only its status: a small body, within the upload's time.
    HttpLimits limits;
    limits.maxBytes = 64 * 1024;
    // Whole seconds widen to milliseconds: the default 10 s becomes 10000.
    limits.connectTimeout = std::chrono::milliseconds(_options.connectTimeout);
    limits.totalTimeout = std::chrono::milliseconds(_options.timeout);
    limits.maxRedirects = 0;
    HttpBody answer;
    ApplyHttpLimits(e, limits, answer);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the body must stay unchanged until the
    // transfer ends. The explicit size below spares it from looking for a terminating zero.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, jsonBody.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(jsonBody.size()));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    if (abort) {
        // Progress reporting is off by default, and the abort callback would not be called without
        // this.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, AbortWhenAsked);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
    }
    CURLcode code = curl_easy_perform(e);
    if (code != CURLE_OK) {
        // The buffer has the more specific text but may stay empty; then the general text for the
        // code is used.
        error = errorText[0] ? errorText : curl_easy_strerror(code);
        return false;
    }
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP error is still a completed transfer for libcurl, so the status is checked here: 204
    // passes, 503 gives "HTTP 503".
    if (status < 200 || status > 299) {
        error = fmt::format("HTTP {}", status);
        return false;
    }
    return true;
}

}  // namespace orbitune::analytics
