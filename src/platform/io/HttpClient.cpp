/*
 * Runs HTTP and local file requests on a network thread and hands those that need conversion to a
 * second, decoding thread. Get and Post pack a request into a Job whose finish callback completes
 * the caller's operation through the main thread dispatcher, and Submit queues it and wakes the
 * network loop. The loop starts queued jobs, drives libcurl's multi handle and passes each answer
 * to Deliver, which calls finish at once or queues the job for RunDecode. _mutex guards the
 * incoming queue and _decodeMutex the decode queue, while the list of active transfers is handled
 * by the network loop without a lock. Shutdown stops the network thread before the decoder,
 * because the former feeds the latter.
 */
#include "platform/io/HttpClient.h"

#include "platform/io/HttpTransfer.h"
#include "platform/io/LocalFile.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace orbitune {

namespace {

// The longest the network loop sleeps when neither socket activity nor a wake-up ends the wait
// sooner.
constexpr int kPollMilliseconds = 1000;

std::string_view TrimLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    return line;
}

bool IsFileAddress(std::string_view url) {
    // The size test comes first so that begin() + 5 stays inside the text.
    return url.size() >= 5 && std::equal(url.begin(), url.begin() + 5, "file:", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

std::string WithUrl(std::string_view what, const std::string& url) {
    return std::string(what) + " (" + url + ")";
}

// At most `limit` bytes of `text`, ended on a whole UTF-8 character, then the full size.
std::string Abbreviated(std::string text, size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    size_t cut = limit;
    // Bytes of the form 10xxxxxx continue a character. With a limit of 5 and "abcd" followed by a
    // two-byte character, text[5] is such a byte, so the cut moves to 4 and the result is "abcd...
    // (6 bytes)".
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    const size_t size = text.size();
    text.resize(cut);
    return text + fmt::format("... ({} bytes)", size);
}

}  // namespace

// One running transfer: the easy handle and what its callbacks collect.
struct HttpClient::Transfer {
    Job job;
    CURL* easy = nullptr;
    std::int64_t maxBytes = 0;
    std::int64_t minAverageSpeed = 0;
    std::chrono::milliseconds grace{0};
    // Taken at construction, so connecting and redirects count towards the time allowed.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool tooSlow = false;
    HttpBody body;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;

    ~Transfer() {
        // The handle goes first, since it still refers to the header list and the error buffer.
        if (easy) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        // By the first body bytes the headers have been read, so an announced length is known
        // here.
        if (self->body.bytes.empty()) {
            self->ReserveBody();
        }
        // libcurl aborts the transfer when the callback reports fewer bytes than it was given.
        const size_t taken = HttpBody::Write(data, size, count, &self->body);
        // Relaxed order is enough for a plain progress figure that publishes no other data.
        self->job.transfer->bytesReceived.store(static_cast<std::int64_t>(self->body.bytes.size()),
                                                std::memory_order_relaxed);
        return taken;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        std::string_view line(data, size * count);
        // Redirects bring several status lines; the last one describes the answer.
        if (line.starts_with("HTTP/")) {
            self->statusLine = std::string(TrimLine(line));
        }
        // Anything but the full size would make libcurl abort the transfer.
        return size * count;
    }

    // Room for the whole body at once, so it is never copied while it grows: the size
    // announced, or the limit (pages not yet written cost no memory).
    void ReserveBody() {
        curl_off_t announced = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        std::int64_t room = announced > 0 ? static_cast<std::int64_t>(announced) : maxBytes;
        // The announced length comes from the server, so it is held to the limit: 5000 announced
        // with a limit of 2000 reserves 2000. With neither a length nor a limit, nothing is
        // reserved.
        if (maxBytes > 0) {
            room = std::min(room, maxBytes);
        }
        if (room > 0) {
            body.bytes.reserve(static_cast<size_t>(room));
        }
    }

    // The time a body of `bytes` may take at the slowest average speed allowed.
    std::chrono::milliseconds Allowed(std::int64_t bytes) const {
        return grace +
               std::chrono::milliseconds(bytes * 1000 / std::max<std::int64_t>(1, minAverageSpeed));
    }

    // A non-zero return makes libcurl abort the transfer, which is how both a cancel request and
    // the speed rule take effect.
    static int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t,
                          curl_off_t) {
        auto* self = static_cast<Transfer*>(user);
        if (downloadTotal > 0) {
            self->job.transfer->bytesTotal.store(static_cast<std::int64_t>(downloadTotal),
                                                 std::memory_order_relaxed);
        }
        if (self->minAverageSpeed > 0) {
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - self->started);
            // The total is 0 while the size is unknown. The bytes received so far are used then,
            // so the time allowed grows as data arrives.
            auto expected = static_cast<std::int64_t>(std::max(downloadTotal, downloaded));
            if (elapsed > self->Allowed(expected)) {
                // Noted because libcurl reports the same abort code for this and for a cancel;
                // FinishTransfer picks its message by this flag.
                self->tooSlow = true;
                return 1;
            }
        }
        return self->job.transfer->cancelRequested.load(std::memory_order_relaxed) ? 1 : 0;
    }
};

HttpClient::HttpClient(MainThreadDispatcher& dispatcher, HttpOptions options)
    : _dispatcher(dispatcher), _options(options) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
    // Started last, since both threads use members set up before them and the network loop needs
    // the multi handle at once.
    _network = std::thread([this] { RunNetwork(); });
    _decoder = std::thread([this] { RunDecode(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    // Without this the network thread could sleep out its poll before it sees the flag.
    WakeNetwork();
    _network.join();
    // Set before the decoder is joined, so that a running conversion that watches the flag can
    // give up early. The network thread has ended by now and queues no more decode jobs.
    _stopConversions.store(true);
    {
        std::lock_guard lock(_decodeMutex);
        _decodeStopping = true;
    }
    _decodeWake.notify_one();
    _decoder.join();
    // Both threads must have ended, since the network thread uses this handle until its last step.
    curl_multi_cleanup(_multi);
    curl_global_cleanup();
}

// The curl code is a general one; ReadLocal replaces it where it knows the cause better.
HttpResponse HttpClient::FailedResponse(const std::string& url, std::string_view why) {
    HttpResponse response;
    response.url = url;
    response.outcome = HttpOutcome::ConnectionError;
    response.curlCode = CURLE_FAILED_INIT;
    response.error = WithUrl(why, url);
    return response;
}

// The outcome stays ConnectionError, so callers tell a cancelled request from a failed one by the
// `cancelled` flag.
HttpResponse HttpClient::CancelledResponse(const std::string& url, std::string_view why) {
    HttpResponse response = FailedResponse(url, why);
    response.curlCode = CURLE_ABORTED_BY_CALLBACK;
    response.cancelled = true;
    return response;
}

std::shared_ptr<HttpTransferState> HttpClient::NewTransfer(std::string url) {
    return std::make_shared<HttpTransferState>(_nextId++, std::move(url));
}

// Zero or less stands for no limit, in the request as in the options. With an option of 1000, a
// request for 0 gives 1000, 5000 gives 1000 and 300 gives 300; with an option of 0, 5000 stays
// 5000.
std::int64_t HttpClient::LimitFor(std::int64_t requested) const {
    if (requested <= 0) {
        return _options.maxBytes;
    }
    return _options.maxBytes > 0 ? std::min(requested, _options.maxBytes) : requested;
}

HttpRequest<HttpResponse> HttpClient::Get(std::string url, std::int64_t maxBytes) {
    auto transfer = NewTransfer(std::move(url));
    AsyncOp<HttpResponse> op;
    MainThreadDispatcher* dispatcher = &_dispatcher;
    Job job;
    job.transfer = transfer;
    job.maxBytes = LimitFor(maxBytes);
    // Runs on a worker thread, so it does not complete the operation directly but leaves that to
    // the dispatcher. The dispatcher is held by pointer and must outlive the client, whose
    // destructor may still call this.
    job.finish = [op, dispatcher](HttpResponse response) {
        CompleteLater(*dispatcher, op, std::move(response));
    };
    Submit(std::move(job));
    return HttpRequest<HttpResponse>(std::move(transfer), std::move(op));
}

HttpRequest<HttpResponse> HttpClient::Post(std::string url, std::string body,
                                           std::vector<std::string> headers,
                                           std::int64_t maxBytes) {
    auto transfer = NewTransfer(std::move(url));
    AsyncOp<HttpResponse> op;
    MainThreadDispatcher* dispatcher = &_dispatcher;
    Job job;
    job.transfer = transfer;
    job.maxBytes = LimitFor(maxBytes);
    // Setting this is what makes the request a POST, even when the body is empty.
    job.postBody = std::move(body);
    job.headers = std::move(headers);
    job.finish = [op, dispatcher](HttpResponse response) {
        CompleteLater(*dispatcher, op, std::move(response));
    };
    Submit(std::move(job));
    return HttpRequest<HttpResponse>(std::move(transfer), std::move(op));
}

HttpRequest<HttpContent<Texture>> HttpClient::GetTexture(std::string url, std::int64_t maxBytes) {
    return GetConverted<Texture>(
        std::move(url),
        [](const HttpResponse& response, std::string& error, const std::atomic<bool>&) {
            return Texture::Decode(response.Bytes(), response.url, error);
        },
        maxBytes);
}

HttpRequest<HttpContent<JsonDocument>> HttpClient::GetJson(std::string url, std::int64_t maxBytes,
                                                           ConvertWhen when) {
    return GetConverted<JsonDocument>(
        std::move(url),
        [](const HttpResponse& response, std::string& error,
           const std::atomic<bool>& stop) -> std::shared_ptr<JsonDocument> {
            // The parser gets the stop flag, so shutdown need not wait for a large document.
            JsonResult<JsonNode> parsed = JsonNode::Parse(response.Text(), &stop);
            if (!parsed) {
                error = WithUrl(parsed.error, response.url);
                return nullptr;
            }
            auto document = std::make_shared<JsonDocument>();
            document->root = std::move(*parsed);
            // The text is written anew from the parsed tree, so it can differ from the received
            // bytes in layout. It needs the root, which is why that is moved into the document
            // first.
            document->text = Abbreviated(document->root.ToString(), JsonDocument::kMaxText);
            document->warnings = std::move(parsed.warnings);
            return document;
        },
        maxBytes, when);
}

void HttpClient::Submit(Job job) {
    {
        std::lock_guard lock(_mutex);
        _incoming.push_back(std::move(job));
    }
    WakeNetwork();
}

void HttpClient::WakeNetwork() {
    // One of the few multi calls libcurl allows from another thread. A wake-up sent while the loop
    // is not waiting makes its next poll return at once, so it is not lost.
    curl_multi_wakeup(_multi);
}

void HttpClient::RunNetwork() {
    for (;;) {
        std::vector<Job> incoming;
        {
            std::lock_guard lock(_mutex);
            if (_stopping) {
                break;
            }
            // Taking the whole queue in one swap keeps the lock short; starting a job may read a
            // file, and callers of Submit should not wait for that.
            incoming.swap(_incoming);
        }
        for (Job& job : incoming) {
            StartTransfer(std::move(job));
        }
        DropCancelledTransfers();

        int running = 0;
        curl_multi_perform(_multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                // FinishTransfer takes the handle and result by value, because the message is no
                // longer valid once the handle leaves the multi handle.
                FinishTransfer(message->easy_handle, message->data.result);
            }
        }
        curl_multi_poll(_multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    AbandonAll();
}

void HttpClient::StartTransfer(Job job) {
    if (job.transfer->cancelRequested.load()) {
        return;  // its op is already done
    }
    // A copy, because the job is moved in the same calls that build a failure from its address,
    // and the order in which arguments are evaluated is not fixed.
    const std::string url = job.transfer->url;
    if (IsFileAddress(url)) {
        if (job.postBody) {
            Deliver(std::move(job), FailedResponse(url, "A file: address takes no POST"));
            return;
        }
        ReadLocal(std::move(job));
        return;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        Deliver(std::move(job), FailedResponse(url, "Cannot start a transfer"));
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->job = std::move(job);
    transfer->maxBytes = transfer->job.maxBytes;
    transfer->minAverageSpeed = _options.minAverageSpeed;
    transfer->grace = _options.grace;
    transfer->easy = easy;
    Transfer* self = transfer.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, self);
    HttpLimits limits;
    limits.maxBytes = transfer->maxBytes;
    limits.connectTimeout = _options.connectTimeout;
    limits.lowSpeedLimit = _options.lowSpeedLimit;
    limits.lowSpeedTime = _options.lowSpeedTime;
    limits.maxRedirects = _options.maxRedirects;
    // This must come before the write callback is set below, which would otherwise be replaced.
    ApplyHttpLimits(easy, limits, self->body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, self->errorBuffer);
    // Through the transfer, which counts what arrived, into the body ApplyHttpLimits set up.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, self);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, self);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, self);
    // libcurl leaves the progress callback uncalled unless this is 0, and with it cancelling and
    // the speed rule would not work during a transfer.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    if (self->job.postBody) {
        const std::string& body = *self->job.postBody;
        // With the size given, a body containing zero bytes is sent whole. POSTFIELDS does not
        // copy the data, so the body has to stay in the job until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        for (const std::string& header : self->job.headers) {
            self->headers = curl_slist_append(self->headers, header.c_str());
        }
        // No "Expect: 100-continue" round trip for a small body.
        self->headers = curl_slist_append(self->headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, self->headers);
    }

    if (curl_multi_add_handle(_multi, easy) != CURLM_OK) {
        // The handle was not added, so letting the Transfer go out of scope here is enough to
        // clean it up.
        Deliver(std::move(self->job), FailedResponse(url, "Cannot start a transfer"));
        return;
    }
    _active.push_back(std::move(transfer));
}

// A file: address is never handed to libcurl, whose open() waits for ever on a named
// pipe: LocalFile reads it, only inside the local content folders.
void HttpClient::ReadLocal(Job job) {
    HttpTransferState& state = *job.transfer;
    LocalFile::Result read =
        LocalFile::Read(state.url, _options.localFolders, job.maxBytes, state.cancelRequested);
    if (state.cancelRequested.load()) {
        return;  // Cancel() already completed the op
    }
    HttpResponse response;
    if (read.ok) {
        response.url = state.url;
        response.outcome = HttpOutcome::Success;
        response.body = std::move(read.bytes);
        // There is no progress during a local read; both counters jump to the final size together.
        state.bytesReceived.store(static_cast<std::int64_t>(response.body.size()));
        state.bytesTotal.store(static_cast<std::int64_t>(response.body.size()));
    } else if (read.tooLarge) {
        response = FailedResponse(state.url, "Response is larger than the limit of " +
                                                 std::to_string(job.maxBytes) + " bytes");
        response.curlCode = CURLE_FILESIZE_EXCEEDED;
    } else {
        response = FailedResponse(state.url, "The local file " + read.error);
        response.curlCode = CURLE_FILE_COULDNT_READ_FILE;
    }
    Deliver(std::move(job), std::move(response));
}

void HttpClient::FinishTransfer(void* easy, int result) {
    const auto code = static_cast<CURLcode>(result);
    auto found = std::find_if(_active.begin(), _active.end(),
                              [easy](const auto& t) { return t->easy == easy; });
    if (found == _active.end()) {
        return;
    }
    // Moved out of the list but kept until the function returns, since the handle and the error
    // buffer are still read below.
    std::unique_ptr<Transfer> transfer = std::move(*found);
    _active.erase(found);
    curl_multi_remove_handle(_multi, easy);
    HttpTransferState& state = *transfer->job.transfer;
    if (state.cancelRequested.load()) {
        return;  // Cancel() already completed the op
    }

    HttpResponse response;
    response.url = state.url;
    response.curlCode = code;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (code == CURLE_OK) {
        response.body = std::move(transfer->body.bytes);
        // libcurl reports success for an answer such as 404, so the status decides here. The body
        // is kept, as servers often explain the error in it.
        if (response.status >= 400) {
            response.outcome = HttpOutcome::HttpError;
            std::string what = transfer->statusLine.empty()
                                   ? "HTTP error " + std::to_string(response.status)
                                   : transfer->statusLine;
            response.error = WithUrl(what, state.url);
        } else {
            response.outcome = HttpOutcome::Success;
            // The server announced no length, so the total becomes known only now.
            if (state.bytesTotal.load() < 0) {
                state.bytesTotal.store(static_cast<std::int64_t>(response.body.size()));
            }
        }
    } else {
        response.outcome = HttpOutcome::ConnectionError;
        std::string what;
        // The order matters: exceeding the size limit or the speed rule ends in a general abort or
        // write error from libcurl, so the client's own reasons are tested before its message.
        if (transfer->body.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            what = "Response is larger than the limit of " + std::to_string(transfer->maxBytes) +
                   " bytes";
        } else if (transfer->tooSlow) {
            auto seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - transfer->started)
                    .count();
            what = fmt::format(
                "Transfer too slow: {} bytes in {:.0f} s, below the minimum average of {} "
                "bytes/s",
                state.bytesReceived.load(), seconds, _options.minAverageSpeed);
        } else if (transfer->errorBuffer[0] != '\0') {
            what = transfer->errorBuffer;
        } else {
            what = curl_easy_strerror(code);
        }
        response.error = WithUrl(what, state.url);
    }
    Deliver(std::move(transfer->job), std::move(response));
}

void HttpClient::DropCancelledTransfers() {
    // A partition keeps the cancelled entries intact at the end of the list, where remove_if would
    // leave moved-from pointers. Their handles are still needed for the removal that has to
    // precede the cleanup.
    auto cancelled = std::stable_partition(_active.begin(), _active.end(), [](const auto& t) {
        return !t->job.transfer->cancelRequested.load();
    });
    for (auto it = cancelled; it != _active.end(); ++it) {
        curl_multi_remove_handle(_multi, (*it)->easy);
    }
    _active.erase(cancelled, _active.end());
}

// On shutdown every unfinished request still gets an answer, so nobody waits for ever.
void HttpClient::AbandonAll() {
    std::vector<Job> incoming;
    {
        std::lock_guard lock(_mutex);
        incoming.swap(_incoming);
    }
    for (auto& transfer : _active) {
        curl_multi_remove_handle(_multi, transfer->easy);
        // Started jobs join the queued ones, so one loop below answers both.
        incoming.push_back(std::move(transfer->job));
    }
    _active.clear();
    for (Job& job : incoming) {
        if (!job.transfer->cancelRequested.load()) {
            std::string url = job.transfer->url;
            // Calls finish directly and not through Deliver, so a job that wanted conversion gets
            // its cancelled answer without going to the decoder.
            job.finish(CancelledResponse(url, "HTTP client shut down"));
        }
    }
}

void HttpClient::Deliver(Job job, HttpResponse response) {
    // Jobs without conversion finish here on the network thread; the others go to the decoder, so
    // that a long conversion does not hold up the transfers.
    if (!job.converts) {
        job.finish(std::move(response));
        return;
    }
    {
        std::lock_guard lock(_decodeMutex);
        _decodeJobs.push_back(DecodeJob{std::move(job), std::move(response)});
    }
    _decodeWake.notify_one();
}

void HttpClient::RunDecode() {
    std::unique_lock lock(_decodeMutex);
    for (;;) {
        // The condition is tested under the lock, so a notification sent before the wait began is
        // not missed and a spurious wake-up does no harm.
        _decodeWake.wait(lock, [this] { return _decodeStopping || !_decodeJobs.empty(); });
        if (_decodeJobs.empty()) {
            return;  // stopping and nothing left
        }
        DecodeJob next = std::move(_decodeJobs.front());
        _decodeJobs.pop_front();
        // Read while the lock is held. On shutdown the remaining jobs are still taken one by one,
        // but they get a cancelled response in place of the received one.
        const bool stopping = _decodeStopping;
        // Released during finish, so the network thread can go on queueing while a conversion
        // runs.
        lock.unlock();
        if (stopping) {
            std::string url = next.job.transfer->url;
            next.job.finish(CancelledResponse(url, "HTTP client shut down"));
        } else {
            next.job.finish(std::move(next.response));
        }
        lock.lock();
    }
}

}  // namespace orbitune
