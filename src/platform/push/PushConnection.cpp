/*
 * Sends one blocking HTTP request at a time through a libcurl multi handle. Post and Get both end
 * in Perform, which drives the transfer until it finishes, fails or the shared stop flag is set.
 * The multi handle is what lets Wake, called from another thread, interrupt the wait for the
 * network; the owner sets the flag first, then wakes.
 */
#include "platform/push/PushConnection.h"

#include <curl/curl.h>

namespace orbitune::push {
namespace {

// Called for each chunk as it arrives; returning less than the full size would make libcurl abort
// the transfer.
size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

}  // namespace

std::string PushReply::Problem() const {
    if (!error.empty()) {
        return error;
    }
    return "the push service answered " + std::to_string(status) +
           (body.empty() ? std::string() : ": " + body.substr(0, 200));
}

// Only a reference to the flag is kept, so the flag must outlive the connection.
PushConnection::PushConnection(const std::atomic<bool>& stopping)
    : _stopping(stopping), _multi(curl_multi_init()) {}

PushConnection::~PushConnection() {
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void PushConnection::Wake() {
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

PushReply PushConnection::Post(const std::string& url, const std::string& bearer,
                               const std::string& json, std::chrono::seconds timeout) {
    return Perform(url, bearer, &json, timeout);
}

PushReply PushConnection::Get(const std::string& url, const std::string& bearer,
                              std::chrono::seconds timeout) {
    return Perform(url, bearer, nullptr, timeout);
}

PushReply PushConnection::Perform(const std::string& url, const std::string& bearer,
                                  const std::string* json, std::chrono::seconds timeout) {
    PushReply reply;
    CURLM* multi = static_cast<CURLM*>(_multi);
    CURL* easy = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (!bearer.empty()) {
        headers = curl_slist_append(headers, ("Authorization: Bearer " + bearer).c_str());
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
    // Keeps libcurl's timeouts from using signals, which do not suit a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    if (json) {
        // Setting the fields makes this a POST; without them it is a GET. libcurl does not copy
        // the text, which must last until the transfer ends.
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
            // Returns on network activity, on Wake or after a second, so the stop flag is noticed
            // even without a wake-up.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    // Stands when the loop was left before the transfer finished and no completion message exists.
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            code = message->data.result;
        }
    }
    // An HTTP refusal such as 404 is still CURLE_OK here: it leaves error empty and is told apart
    // by status.
    if (code == CURLE_OK) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    } else {
        reply.error = _stopping.load() ? "the push client stopped" : curl_easy_strerror(code);
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return reply;
}

}  // namespace orbitune::push
