#pragma once

#include "platform/analytics/AnalyticsEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orbitune::analytics {

// The analytics client's event queue on disk: one SQLite file (WAL) in which events keep
// the order they were sent in, with a mark for those already uploaded, at most MaxEvents of
// them, its log kept small (checkpointed every CheckpointPages). A file that is not
// a usable store is moved aside (never deleted) and replaced; if no file can be used the
// events live in memory for the session. All of it is logged. One thread at a time.
class AnalyticsEventStore {
  public:
    // The newest events kept (uploaded or not); older ones are dropped.
    static constexpr std::int64_t MaxEvents = 2000;
    // The log is checkpointed once it holds this many pages, and cut back to JournalLimit.
    static constexpr int CheckpointPages = 32;
    static constexpr std::int64_t JournalLimit = 64 * 1024;

    AnalyticsEventStore();
    ~AnalyticsEventStore();
    AnalyticsEventStore(const AnalyticsEventStore&) = delete;
    AnalyticsEventStore& operator=(const AnalyticsEventStore&) = delete;

    // Opens or creates the file (and its directories).
    void Open(const std::string& path);
    // A store that lasts for the session only.
    bool OpenInMemory();
    void Close();
    bool isPersistent() const { return _persistent; }
    const std::string& path() const { return _path; }

    // Groups the writes between them into one transaction; Commit also drops the oldest
    // events beyond MaxEvents.
    void Begin();
    void Commit();

    // Stores the event at the end of the queue; returns its id (0 when it was lost).
    std::int64_t Append(const AnalyticsEvent& event);
    // Every stored event, in order.
    std::vector<AnalyticsEvent> ReadAll();
    // The oldest events not uploaded yet, at most `limit`.
    std::vector<AnalyticsEvent> ReadNotUploaded(int limit);
    void MarkUploaded(std::int64_t throughId);
    std::int64_t CountNotUploaded();

    // Reads a store file without changing it: its events in order. A missing file has
    // none; an unreadable one is logged and gives none.
    static std::vector<AnalyticsEvent> ReadFile(const std::string& path);

  private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    enum class OpenOutcome { Opened, Broken, Unavailable };
    OpenOutcome TryOpen(const std::string& path, std::string& reason);
    bool PrepareAll(std::string& reason);
    bool Prepare(Statement& statement, const char* sql, std::string& reason);
    bool Exec(const char* sql, std::string& reason);
    void Trim();
    static std::vector<AnalyticsEvent> ReadRows(sqlite3_stmt* statement, const std::string& path);

    std::string _path;
    bool _persistent = false;
    Database _db;
    Statement _insert;
    Statement _selectAll;
    Statement _selectPending;
    Statement _markUploaded;
    Statement _countPending;
    Statement _trim;
    bool _trimmed = false;
};

}  // namespace orbitune::analytics
