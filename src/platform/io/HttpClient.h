#pragma once

#include "platform/AsyncOp.h"
#include "platform/JsonNode.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/Routine.h"
#include "platform/Texture.h"
#include "platform/io/HttpResponse.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace orbitune {

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{15000};
    // A transfer slower than lowSpeedLimit bytes per second for lowSpeedTime is
    // abandoned as a connection-level failure; this is what ends a stalled server.
    long lowSpeedLimit = 1024;
    std::chrono::seconds lowSpeedTime{30};
    // What ends a crawling one: after `grace`, a transfer must have averaged at least
    // minAverageSpeed bytes per second over its whole time, counted against the size the
    // server announced (or, while none is known, against what has arrived). So no body
    // takes longer than grace + size / minAverageSpeed.
    std::int64_t minAverageSpeed = 8192;
    std::chrono::milliseconds grace{30000};
    // Bodies larger than this fail as a connection-level error; a request may ask for
    // less. 0 = no limit.
    std::int64_t maxBytes = 256 * 1024 * 1024;
    long maxRedirects = 10;
    // The folders whose files a file: address may name (the content base where it is
    // local): a file: address is read by LocalFile, only inside them, only a regular file.
    // None: no file: address is read.
    std::vector<std::filesystem::path> localFolders;
};

// Counters and flags of one transfer, shared between its handle (main thread) and
// the network worker. Only atomics are written after construction.
struct HttpTransferState {
    HttpTransferState(std::uint64_t transferId, std::string transferUrl)
        : id(transferId), url(std::move(transferUrl)) {}

    const std::uint64_t id;
    const std::string url;
    std::atomic<std::int64_t> bytesReceived{0};
    std::atomic<std::int64_t> bytesTotal{-1};  // -1 while the size is unknown
    std::atomic<bool> cancelRequested{false};
};

// The caller's handle on one request. Copies refer to the same request.
// R is HttpResponse for plain requests, HttpContent<T> for converted ones.
template <class R>
class HttpRequest {
  public:
    HttpRequest() = default;

    bool IsValid() const { return _transfer != nullptr; }
    const std::string& Url() const {
        static const std::string none;
        return _transfer ? _transfer->url : none;
    }
    bool IsDone() const { return _op.IsDone(); }
    const R& Result() const { return _op.Result(); }
    // The op a routine awaits; it is done on the main thread only.
    AsyncOp<R> Op() const { return _op; }

    // Readable on the main thread while the transfer runs.
    std::int64_t BytesReceived() const { return _transfer ? _transfer->bytesReceived.load() : 0; }
    std::int64_t BytesTotal() const { return _transfer ? _transfer->bytesTotal.load() : -1; }
    // 0..1: the share received when the size is known, 1 once done, else 0.
    float Progress() const {
        if (IsDone()) {
            return 1.0f;
        }
        std::int64_t total = BytesTotal();
        if (total <= 0) {
            return 0.0f;
        }
        return std::min(1.0f, static_cast<float>(BytesReceived()) / static_cast<float>(total));
    }

  private:
    friend class HttpClient;
    HttpRequest(std::shared_ptr<HttpTransferState> transfer, AsyncOp<R> op)
        : _transfer(std::move(transfer)), _op(std::move(op)) {}

    std::shared_ptr<HttpTransferState> _transfer;
    AsyncOp<R> _op;
};

// Lets a routine write `HttpResponse r = co_await client.Get(url);`. The result is
// handed out as a copy, so it stays valid after the request handle is gone.
template <class R>
struct HttpRequestAwaiter {
    AsyncOpAwaiter<R> op;
    bool await_ready() const noexcept { return op.await_ready(); }
    void await_suspend(Routine::Handle h) const { op.await_suspend(h); }
    R await_resume() { return op.await_resume(); }
};

template <class R>
HttpRequestAwaiter<R> operator co_await(const HttpRequest<R>& request) {
    return HttpRequestAwaiter<R>{AsyncOpAwaiter<R>{request.Op()}};
}

// Turns a response body into a value, off the main thread. Returns null and fills
// `error` when the body is not what was asked for. Must not touch game state. It may take
// the body (the response is dropped after it), so a value that keeps the bytes does not
// hold them twice. `stop` is set when the client shuts down: a long conversion looks at it
// now and then and gives up, so a quit never waits on it.
template <class T>
using HttpConverter = std::function<std::shared_ptr<T>(HttpResponse&, std::string& error,
                                                       const std::atomic<bool>& stop)>;

// A JSON body read off the main thread (JsonReader: linear time, a value it cannot hold
// read as null): the tree, its compact text for log lines, and a line for each value that
// was read as its default.
struct JsonDocument {
    // A log line holds no more of the text than this; the rest is counted.
    static constexpr size_t kMaxText = 64 * 1024;

    JsonNode root;
    // The compact text, cut after kMaxText bytes with "... (N bytes)" after it.
    std::string text;
    std::vector<std::string> warnings;
};

// Which answers a converted request converts: only successful ones, or also the body of
// an HTTP error status (a feed whose rules read that body too).
enum class ConvertWhen { Succeeded, Answered };

// GET requests over http and https (certificates verified), run by libcurl's multi
// interface on one network thread, every one within the limits of its kind (HttpLimits,
// ApplyHttpLimits: the one way the game's transfers are set up), and file: addresses inside
// the local content folders, read by LocalFile on the same thread. Conversions of bodies (pictures,
// audio) run on a second thread so a long decode does not hold up other transfers. Results reach
// the main thread through the dispatcher, which must outlive the client. No retries.
//
// Cancel() completes the request's op at once, on the main thread, with a cancelled
// connection-level failure: a routine waiting on it resumes at its next step and sees
// a failure under every success test, so nothing waits for ever.
class HttpClient {
  public:
    explicit HttpClient(MainThreadDispatcher& dispatcher, HttpOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread only. `maxBytes` lowers the client's body limit for this request
    // (0: the client's limit).
    HttpRequest<HttpResponse> Get(std::string url, std::int64_t maxBytes = 0);
    // The body decoded as a picture (RGBA8).
    HttpRequest<HttpContent<Texture>> GetTexture(std::string url, std::int64_t maxBytes = 0);
    // The body read as JSON; malformed text is a decode error naming where it broke.
    HttpRequest<HttpContent<JsonDocument>> GetJson(std::string url, std::int64_t maxBytes = 0,
                                                   ConvertWhen when = ConvertWhen::Succeeded);
    // A POST of `body` over http or https with the given header lines ("Name: value"); the
    // answer's body is delivered for an HTTP error status too.
    HttpRequest<HttpResponse> Post(std::string url, std::string body,
                                   std::vector<std::string> headers, std::int64_t maxBytes = 0);
    // The body converted by `convert` on the conversion thread.
    template <class T>
    HttpRequest<HttpContent<T>> GetConverted(std::string url, HttpConverter<T> convert,
                                             std::int64_t maxBytes = 0,
                                             ConvertWhen when = ConvertWhen::Succeeded);

    // Completes the op as cancelled and stops the transfer. False when the request
    // was already done (its result stands).
    template <class R>
    bool Cancel(const HttpRequest<R>& request);

    const HttpOptions& Options() const { return _options; }

    // Response handed to a cancelled request; public for tests and callers' fakes.
    static HttpResponse CancelledResponse(const std::string& url, std::string_view why);
    static HttpResponse FailedResponse(const std::string& url, std::string_view why);

  private:
    struct Job {
        std::shared_ptr<HttpTransferState> transfer;
        // Called off the main thread with the finished response; hands the result
        // to the dispatcher.
        std::function<void(HttpResponse)> finish;
        bool converts = false;
        std::int64_t maxBytes = 0;
        // A POST when set: its body and header lines.
        std::optional<std::string> postBody;
        std::vector<std::string> headers;
    };
    struct DecodeJob {
        Job job;
        HttpResponse response;
    };
    struct Transfer;

    std::shared_ptr<HttpTransferState> NewTransfer(std::string url);
    std::int64_t LimitFor(std::int64_t requested) const;
    void Submit(Job job);
    void WakeNetwork();

    void RunNetwork();
    void StartTransfer(Job job);
    void ReadLocal(Job job);
    // `easy` is the transfer's libcurl handle, `result` its CURLcode; libcurl's own header
    // stays in the source.
    void FinishTransfer(void* easy, int result);
    void DropCancelledTransfers();
    void AbandonAll();
    void Deliver(Job job, HttpResponse response);

    void RunDecode();

    template <class R>
    static R WrapResponse(HttpResponse response) {
        if constexpr (std::is_same_v<R, HttpResponse>) {
            return response;
        } else {
            return R{std::move(response), nullptr};
        }
    }

    template <class R>
    static void CompleteLater(MainThreadDispatcher& dispatcher, AsyncOp<R> op, R result) {
        dispatcher.Enqueue([op, result = std::move(result)]() mutable {
            // A cancelled op is already done; the late result is dropped.
            if (!op.IsDone()) {
                op.Complete(std::move(result));
            }
        });
    }

    template <class T>
    static void Convert(HttpResponse& response, HttpContent<T>& content,
                        const HttpConverter<T>& convert, const std::atomic<bool>& stop) {
        std::string error;
        try {
            content.value = convert(response, error, stop);
        } catch (const std::exception& e) {
            content.value = nullptr;
            error = e.what();
        }
        if (!content.value) {
            response.outcome = HttpOutcome::DecodeError;
            response.error = error.empty() ? "Cannot convert the body of " + response.url : error;
        }
        response.body.clear();
        response.body.shrink_to_fit();
    }

    MainThreadDispatcher& _dispatcher;
    const HttpOptions _options;
    void* _multi = nullptr;  // libcurl multi handle
    std::uint64_t _nextId = 1;

    std::mutex _mutex;
    std::vector<Job> _incoming;
    bool _stopping = false;

    // Network thread only.
    std::vector<std::unique_ptr<Transfer>> _active;

    std::mutex _decodeMutex;
    std::condition_variable _decodeWake;
    std::deque<DecodeJob> _decodeJobs;
    bool _decodeStopping = false;
    // Set before the conversion thread is joined: the conversion under way gives up.
    std::atomic<bool> _stopConversions{false};

    std::thread _network;
    std::thread _decoder;
};

template <class T>
HttpRequest<HttpContent<T>> HttpClient::GetConverted(std::string url, HttpConverter<T> convert,
                                                     std::int64_t maxBytes, ConvertWhen when) {
    auto transfer = NewTransfer(std::move(url));
    AsyncOp<HttpContent<T>> op;
    MainThreadDispatcher* dispatcher = &_dispatcher;
    const std::atomic<bool>* stop = &_stopConversions;
    Job job;
    job.transfer = transfer;
    job.converts = true;
    job.maxBytes = LimitFor(maxBytes);
    job.finish = [op, dispatcher, transfer, stop, when,
                  convert = std::move(convert)](HttpResponse response) {
        HttpContent<T> content;
        const bool answered =
            response.Succeeded() || (when == ConvertWhen::Answered && response.IsHttpError());
        if (answered && !transfer->cancelRequested.load()) {
            Convert(response, content, convert, *stop);
        }
        content.response = std::move(response);
        CompleteLater(*dispatcher, op, std::move(content));
    };
    Submit(std::move(job));
    return HttpRequest<HttpContent<T>>(std::move(transfer), std::move(op));
}

template <class R>
bool HttpClient::Cancel(const HttpRequest<R>& request) {
    if (!request.IsValid() || request.IsDone()) {
        return false;
    }
    AsyncOp<R> op = request._op;
    op.SharedState()->cancelled = true;
    op.Complete(WrapResponse<R>(CancelledResponse(request.Url(), "Request cancelled")));
    request._transfer->cancelRequested.store(true);
    WakeNetwork();
    return true;
}

}  // namespace orbitune
