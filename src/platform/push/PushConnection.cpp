/*
 * Runs one JSON request at a time over libcurl's multi interface, blocking the calling thread
 * until an answer, a failure or a stop. Post and Get both go through Perform, which makes an easy
 * handle per request and drives it on the one multi handle kept for the object's life. To cut a
 * request short, another thread sets the stop flag and then calls Wake; with the flag still unset,
 * the loop just goes on.
 */
#include "platform/push/PushConnection.h"

#include "platform/io/HttpTransfer.h"

#include <curl/curl.h>

namespace orbitune::push {

std::string PushReply::Problem() const {
    if (!error.empty()) {
        return error;
    }
    return "the push service answered " + std::to_string(status) +
           (body.empty() ? std::string() : ": " + body.substr(0, 200));
}

PushConnection::PushConnection(const std::atomic<bool>& stopping)
    : _stopping(stopping), _multi(curl_multi_init()) {}

PushConnection::~PushConnection() {
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void PushConnection::Wake() {
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

PushReply PushConnection::Post(const std::string& url, const std::string& bearer,
                               const std::string& json, const HttpLimits& limits) {
    return Perform(url, bearer, &json, limits);
}

PushReply PushConnection::Get(const std::string& url, const std::string& bearer,
                              const HttpLimits& limits) {
    return Perform(url, bearer, nullptr, limits);
}

PushReply PushConnection::Perform(const std::string& url, const std::string& bearer,
                                  const std::string* json, const HttpLimits& limits) {
    PushReply reply;
    CURLM* multi = static_cast<CURLM*>(_multi);
    CURL* easy = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (!bearer.empty()) {
        headers = curl_slist_append(headers, ("Authorization: Bearer " + bearer).c_str());
    }
    HttpBody body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    ApplyHttpLimits(easy, limits, body);
    if (json) {
        // libcurl keeps this pointer without copying the text, so `json` must stay alive and
        // unchanged until the transfer is over.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, json->c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(json->size()));
    }
    curl_multi_add_handle(multi, easy);
    int running = 1;
    while (running > 0 && !_stopping.load()) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            break;
        }
        if (running > 0) {
            // Waits for socket activity, a Wake or one second, whichever comes first; then the
            // loop looks at the stop flag again.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    // Stays in place when no finished transfer is found below, as after a stop, so an unfinished
    // one is not taken for an answer.
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            code = message->data.result;
        }
    }
    if (code == CURLE_OK) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
        reply.body = std::string(body.Text());
    } else if (_stopping.load()) {
        reply.error = "the push client stopped";
    } else if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        reply.error = "the push service's answer is larger than the limit of " +
                      std::to_string(limits.maxBytes) + " bytes";
    } else {
        reply.error = curl_easy_strerror(code);
    }
    // The easy handle leaves the multi handle before it is freed, and the header list goes last
    // because the easy handle refers to it.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return reply;
}

}  // namespace orbitune::push
