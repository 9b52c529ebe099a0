/*
 * Takes work from any thread and runs it on one background thread, which does the reading and
 * writing on _store. An added event becomes a closure in _queue; Run swaps the whole queue out,
 * writes it, then counts it as done. Only with an empty queue does it send one upload batch, after
 * which it looks at the queue again. _mutex guards the queue, the progress counts and the upload
 * schedule. _wake rouses the thread, and _changed tells waiting callers about progress.
 */
#include "platform/analytics/AnalyticsClient.h"

#include "platform/Log.h"
#include "platform/analytics/AnalyticsEventStore.h"
#include "platform/analytics/AnalyticsUploader.h"

#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <ostream>

namespace orbitune::analytics {

namespace {

std::int64_t WallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Negative delays count as zero, so a deadline never lies before the time it is added to.
std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.0, seconds)));
}

}  // namespace

// Both "data" and "data/" give "data/analytics.sqlite3"; an empty dataDir gives the bare file
// name, a relative path.
std::string AnalyticsClient::StorePathIn(std::string_view dataDir) {
    std::string path(dataDir);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + StoreFileName;
}

AnalyticsClient::AnalyticsClient(AnalyticsOptions options)
    : _options(std::move(options)), _store(std::make_unique<AnalyticsEventStore>()) {
    if (!_options.collectorUrl.empty()) {
        std::string why;
        if (AnalyticsUploader::IsCollectorUrl(_options.collectorUrl, why)) {
            _uploader = std::make_unique<AnalyticsUploader>(
                _options.collectorUrl,
                AnalyticsUploader::Options{_options.connectTimeout, _options.uploadTimeout});
            // Set together with _uploader, so UploadOneBatch can use the pointer without a check.
            // It is written only here, before the thread starts, so later reads need no lock.
            _uploadsEnabled = true;
        } else {
            Log::Warning(fmt::format(
                "Analytics collector address \"{}\" is not usable ({}); events stay on this "
                "device",
                _options.collectorUrl, why));
        }
    }
    _thread = std::thread([this] { Run(); });
}

// Run tests _stopping only when the queue is empty, so work already queued is still written before
// join returns.
AnalyticsClient::~AnalyticsClient() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    // Post gets a pointer to this flag and runs without _mutex, hence the atomic.
    _abortUpload = true;
    _wake.notify_all();
    if (_thread.joinable()) {
        _thread.join();
    }
}

void AnalyticsClient::Initialize() {
    {
        std::lock_guard lock(_mutex);
        _initialized = true;
    }
    // The thread may be asleep with a backlog and no deadline; waking it makes it test the flag
    // again and schedule the upload.
    _wake.notify_all();
}

bool AnalyticsClient::isInitialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

// --- events ---------------------------------------------------------------------------

void AnalyticsClient::AddProgressionEvent(ProgressionStatus status, std::string part1) {
    Add(AnalyticsEvent::Progression(status, {std::move(part1)}));
}

void AnalyticsClient::AddProgressionEvent(ProgressionStatus status, std::string part1,
                                          std::string part2) {
    Add(AnalyticsEvent::Progression(status, {std::move(part1), std::move(part2)}));
}

void AnalyticsClient::AddProgressionEvent(ProgressionStatus status, std::string part1,
                                          std::string part2, std::string part3) {
    Add(AnalyticsEvent::Progression(status,
                                    {std::move(part1), std::move(part2), std::move(part3)}));
}

void AnalyticsClient::AddProgressionEvent(ProgressionStatus status, std::string part1, int score) {
    Add(AnalyticsEvent::Progression(status, {std::move(part1)}, score));
}

void AnalyticsClient::AddDesignEvent(std::string eventId, double value) {
    Add(AnalyticsEvent::Design(std::move(eventId), value));
}

void AnalyticsClient::AddBusinessEvent(std::string currency, int amount, std::string itemType,
                                       std::string itemId, std::string cartType) {
    Add(AnalyticsEvent::Business(std::move(currency), amount, std::move(itemType),
                                 std::move(itemId), std::move(cartType)));
}

void AnalyticsClient::Add(AnalyticsEvent event) {
    // Stamped in the caller's thread, so the time is that of the call and not of the later write.
    event.timeMs = WallClockMs();
    Submit([this, event = std::move(event)](AnalyticsEventStore& store) {
        // A result of 0 is not counted as an event to upload. _appended needs no lock here, as Run
        // adds it to _notUploaded on this same thread.
        if (store.Append(event) != 0) {
            ++_appended;
        }
    });
}

void AnalyticsClient::Submit(Work work) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(work));
        // Raised under the same lock as the push, so the count matches the queue order that Flush
        // relies on.
        ++_submitted;
    }
    _wake.notify_all();
}

void AnalyticsClient::Flush() {
    // The client's thread would be waiting for work that only it can do.
    if (std::this_thread::get_id() == _thread.get_id()) {
        return;
    }
    std::unique_lock lock(_mutex);
    // Work queued later is not waited for: with _submitted at 7 and _done at 4, the wait ends once
    // _done reaches 7. _done grows by whole batches and may jump past the target, hence the >=
    // test.
    std::uint64_t target = _submitted;
    _changed.wait(lock, [&] { return _done >= target; });
}

std::vector<AnalyticsEvent> AnalyticsClient::StoredEvents() {
    // std::function needs a copyable callable and a promise can only be moved, so it is shared.
    // Going through the queue makes the read see events handed over earlier.
    auto read = std::make_shared<std::promise<std::vector<AnalyticsEvent>>>();
    auto result = read->get_future();
    Submit([read](AnalyticsEventStore& store) { read->set_value(store.ReadAll()); });
    return result.get();
}

bool AnalyticsClient::WaitForUploads(std::chrono::milliseconds timeout) {
    if (!_uploadsEnabled) {
        return false;
    }
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, timeout, [this] {
        // Run empties _queue before it writes the batch, so an empty queue alone does not mean the
        // work is finished.
        return _queue.empty() && _done == _submitted && _notUploaded == 0;
    });
}

int AnalyticsClient::PrintStoredEvents(const std::string& storePath, std::ostream& out) {
    std::vector<AnalyticsEvent> events = AnalyticsEventStore::ReadFile(storePath);
    for (const AnalyticsEvent& event : events) {
        out << event.ToJsonText(true, false) << '\n';
    }
    out.flush();
    return static_cast<int>(events.size());
}

// --- the client's thread --------------------------------------------------------------

void AnalyticsClient::Run() {
    if (_options.storePath.empty()) {
        _store->OpenInMemory();
    } else {
        _store->Open(_options.storePath);
    }
    // Events left by an earlier run count too, so a backlog can go out even if no new event
    // arrives.
    std::int64_t left = _store->CountNotUploaded();

    std::unique_lock lock(_mutex);
    _notUploaded = left;
    while (true) {
        if (!_queue.empty()) {
            std::deque<Work> batch;
            // Taking the whole queue at once lets other threads go on queueing while the batch is
            // written without the lock.
            batch.swap(_queue);
            lock.unlock();
            WriteBatch(batch);
            lock.lock();
            // Raised only after WriteBatch has committed, so a caller woken from Flush finds its
            // work carried out.
            _done += batch.size();
            _notUploaded += std::exchange(_appended, 0);
            _changed.notify_all();
            // Back to the queue first: pending writes go ahead of both stopping and uploading.
            continue;
        }
        if (_stopping) {
            break;
        }
        // The delay runs from the first waiting event, and later ones do not push it back. With a
        // delay of 5 seconds, events at 0 and 3 seconds both wait for the upload due at 5.
        if (_uploadsEnabled && _initialized && _notUploaded > 0 && !_uploadScheduled) {
            _uploadScheduled = true;
            _nextUpload = std::chrono::steady_clock::now() + Seconds(_options.uploadDelaySeconds);
        }
        if (UploadDueLocked(std::chrono::steady_clock::now())) {
            lock.unlock();
            UploadOneBatch();
            lock.lock();
            _changed.notify_all();
            continue;
        }
        // A notification, the deadline or a spurious wake-up all just lead back to the tests at
        // the top of the loop.
        if (_uploadsEnabled && _initialized && _uploadScheduled) {
            _wake.wait_until(lock, _nextUpload);
        } else {
            _wake.wait(lock);
        }
    }
    lock.unlock();
    _store->Close();
}

void AnalyticsClient::WriteBatch(std::deque<Work>& batch) {
    _store->Begin();
    for (Work& work : batch) {
        work(*_store);
    }
    _store->Commit();
}

bool AnalyticsClient::UploadDueLocked(std::chrono::steady_clock::time_point now) const {
    return _uploadsEnabled && _initialized && _uploadScheduled && _notUploaded > 0 &&
           now >= _nextUpload;
}

void AnalyticsClient::UploadOneBatch() {
    // A batchSize below 1 is taken as 1.
    std::vector<AnalyticsEvent> events = _store->ReadNotUploaded(std::max(1, _options.batchSize));
    if (events.empty()) {
        std::lock_guard lock(_mutex);
        // Without this reset Run would find the upload still due and loop without sleeping.
        _notUploaded = 0;
        _uploadScheduled = false;
        return;
    }
    std::string body = "{\"events\":[";
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0) {
            body += ',';
        }
        body += events[i].ToJsonText(true, true);
    }
    body += "]}";

    std::string error;
    // Called without _mutex, so other threads can queue events during the request; they are
    // written after it returns.
    bool sent = _uploader->Post(body, error, &_abortUpload);
    std::int64_t left = 0;
    if (sent) {
        // Marked only after a successful send, so a failed batch is read again on the next try.
        _store->MarkUploaded(events.back().id);
        left = _store->CountNotUploaded();
    }

    std::lock_guard lock(_mutex);
    auto now = std::chrono::steady_clock::now();
    if (sent) {
        if (_failing) {
            Log::Info("Analytics upload to " + _uploader->url() + " works again");
        }
        _failing = false;
        _retrySeconds = 0.0;
        _notUploaded = left;
        // The rest of a backlog follows at once.
        _uploadScheduled = left > 0;
        _nextUpload = now;
        return;
    }
    // With the default options the waits are 5, 10, 20, 40, 80, 160 and then 300 seconds, as 320
    // is capped. _uploadScheduled stays true, so new events do not shorten the wait.
    _retrySeconds = _retrySeconds <= 0.0 ? _options.retryMinSeconds
                                         : std::min(_retrySeconds * 2.0, _options.retryMaxSeconds);
    _nextUpload = now + Seconds(_retrySeconds);
    // Only the first failure in a row is logged, until a success clears _failing; once stopping,
    // none is.
    if (!_failing && !_stopping) {
        Log::Warning(
            fmt::format("Analytics upload to {} failed ({}); {} events wait for the next try",
                        _uploader->url(), error, _notUploaded));
    }
    _failing = true;
}

}  // namespace orbitune::analytics
