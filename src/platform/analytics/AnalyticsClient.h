#pragma once

#include "platform/analytics/AnalyticsEvent.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orbitune::analytics {

class AnalyticsEventStore;
class AnalyticsUploader;

struct AnalyticsOptions {
    // The event store file; empty keeps the events in memory.
    std::string storePath;
    // Where batches are POSTed; empty (or not http/https) uploads nothing.
    std::string collectorUrl;
    // Events gather this long before a batch goes out.
    double uploadDelaySeconds = 5.0;
    int batchSize = 100;
    // A failed upload is tried again after this, doubling up to the maximum.
    double retryMinSeconds = 5.0;
    double retryMaxSeconds = 300.0;
    std::chrono::seconds connectTimeout{10};
    std::chrono::seconds uploadTimeout{20};
};

// The analytics client: stands in for an analytics SDK. Events are handed over from any
// thread and written in the order they arrive, by the client's own thread, to a local
// store that survives restarts. Once initialised, and when a collector address is set,
// the same thread uploads what is not uploaded yet, oldest first, in batches:
//   POST <collector>  {"events": [{"id": 1, "kind": "progression", ..., "time": ms}, ...]}
// Events sent before Initialize are kept and go with the first upload.
class AnalyticsClient {
  public:
    static constexpr const char* StoreFileName = "analytics.sqlite3";
    // "<dataDir>/analytics.sqlite3".
    static std::string StorePathIn(std::string_view dataDir);

    explicit AnalyticsClient(AnalyticsOptions options);
    // Writes every event handed over so far, then stops (an upload in progress ends first).
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    void Initialize();
    bool isInitialized() const;

    // Any thread.
    void AddProgressionEvent(ProgressionStatus status, std::string part1);
    void AddProgressionEvent(ProgressionStatus status, std::string part1, std::string part2);
    void AddProgressionEvent(ProgressionStatus status, std::string part1, std::string part2,
                             std::string part3);
    void AddProgressionEvent(ProgressionStatus status, std::string part1, int score);
    void AddDesignEvent(std::string eventId, double value);
    void AddBusinessEvent(std::string currency, int amount, std::string itemType,
                          std::string itemId, std::string cartType);

    // Returns once every event handed over before the call is in the store.
    void Flush();
    // The stored events in order (after a Flush).
    std::vector<AnalyticsEvent> StoredEvents();
    // Returns true once nothing is left to upload, false if `timeout` passes first.
    bool WaitForUploads(std::chrono::milliseconds timeout);
    bool uploadsEnabled() const { return _uploadsEnabled; }

    // Prints the events of a store file in order, one JSON object per line (id, kind and
    // the event's fields), and returns how many. The file is only read.
    static int PrintStoredEvents(const std::string& storePath, std::ostream& out);

  private:
    using Work = std::function<void(AnalyticsEventStore&)>;

    void Add(AnalyticsEvent event);
    void Submit(Work work);
    void Run();
    void WriteBatch(std::deque<Work>& batch);
    bool UploadDueLocked(std::chrono::steady_clock::time_point now) const;
    void UploadOneBatch();

    const AnalyticsOptions _options;
    std::unique_ptr<AnalyticsEventStore> _store;  // the client's thread only
    std::unique_ptr<AnalyticsUploader> _uploader;
    bool _uploadsEnabled = false;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _changed;
    std::deque<Work> _queue;
    std::uint64_t _submitted = 0;
    std::uint64_t _done = 0;
    bool _initialized = false;
    bool _stopping = false;
    std::int64_t _notUploaded = 0;
    bool _uploadScheduled = false;
    std::chrono::steady_clock::time_point _nextUpload;
    double _retrySeconds = 0.0;
    bool _failing = false;
    int _appended = 0;  // the client's thread only
    std::atomic<bool> _abortUpload{false};

    std::thread _thread;  // last: starts once everything above is built
};

}  // namespace orbitune::analytics
