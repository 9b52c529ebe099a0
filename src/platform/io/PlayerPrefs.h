#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orbitune {

// The key-value preferences store: int32, float and string values under text keys,
// kept in one SQLite file (WAL, synchronous=NORMAL).
//
// Reads are served from memory. Writes change the in-memory view at once and are
// written to the file together, in one transaction, once the frame has ended: CommitFrame()
// hands the frame's changes to the store's own thread, which commits the frames one by one
// in the order they ran, so the writes of one frame land all or none and a frame never waits
// for the disk. The same thread checkpoints the write-ahead log and keeps it small (a
// checkpoint after every few hundred KB, the file cut back after it, a full one when the
// game has written nothing for a moment), so the log never fills a small disk. Writing the
// value a key already holds costs nothing, and a frame without changes runs no SQL.
//
// A key holds one kind of value; a write replaces the kind. A read of another kind
// than the key holds returns the caller's default (HasKey still says true).
// The empty key is refused: reads give the default, writes are ignored.
//
// Nothing is reported to the game: an unusable file is moved aside (never deleted)
// and replaced by a fresh one; a file that can be read but not written (a read-only
// file or folder, a folder that cannot be made) is read, and its changes wait until it can
// be written; without a file at all the store keeps its values in memory for the session.
// A frame whose transaction cannot be committed (a full disk) stays pending; pending frames
// are retried in order, twice a second. All of it is logged; unsavedCause() and
// newestUnsavedFrame() tell the game while something waits. The game calls it from the main
// thread only.
class PlayerPrefs {
  public:
    // Where the frames are committed: on the store's thread, or (for comparison in the
    // benchmarks) inside CommitFrame() on the caller's.
    enum class Commits { OnStoreThread, OnCaller };

    static constexpr std::chrono::milliseconds RetryDelay{500};
    // The log is checkpointed once it holds this many pages, and cut back to JournalLimit.
    static constexpr int CheckpointPages = 64;
    static constexpr std::int64_t JournalLimit = 256 * 1024;
    // After this long without a new frame the log is checkpointed and emptied.
    static constexpr std::chrono::milliseconds IdleCheckpoint{1000};

    explicit PlayerPrefs(Commits commits = Commits::OnStoreThread);
    // Same as construction followed by Open(path).
    explicit PlayerPrefs(const std::string& path, Commits commits = Commits::OnStoreThread);
    ~PlayerPrefs();
    PlayerPrefs(const PlayerPrefs&) = delete;
    PlayerPrefs& operator=(const PlayerPrefs&) = delete;

    // Opens (or creates, with its parent directories) the store file and loads every
    // value, replacing whatever the store held in memory. A store already open is
    // committed and closed first.
    void Open(const std::string& path);
    // Commits what is pending (one last try for what is failing) and closes the file. The
    // values stay readable in memory.
    void Close();

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetInt(std::string_view key, int32_t value);
    // NaN cannot be stored and is refused with a warning.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Hands this frame's changes to the store's thread as one transaction. Called by the
    // frame loop at the end of every frame, and by Close().
    void CommitFrame();

    // Waits (at most `limit`) until the frames handed over so far are in the file or their
    // commit has failed once more. True when nothing is pending. For tests and tools; the
    // game never waits for its store.
    bool WaitForWrites(std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Diagnostics (tests, benchmarks, the log).
    const std::string& path() const { return _path; }
    // False while the values live in memory only (no usable file).
    bool isPersistent() const { return _persistent.load(); }
    // Transactions committed since Open().
    int64_t commitCount() const { return _commitCount.load(); }
    // Checkpoints of the write-ahead log run since Open().
    int64_t checkpointCount() const { return _checkpointCount.load(); }
    // Changes not yet in the file: this frame's and those of frames waiting for a commit.
    size_t pendingChanges() const;
    // Why changes are waiting (the file cannot be written, a commit failed, there is no file
    // at all); empty when everything written is in the file.
    std::string unsavedCause() const;
    // Frames with changes are numbered from 1 in the order they were handed over; the
    // number of the newest one not in the file (0 when everything written is there). It
    // grows each time something new cannot be saved.
    std::uint64_t newestUnsavedFrame() const;

  private:
    using Value = std::variant<int32_t, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    using Clock = std::chrono::steady_clock;
    struct Change {
        std::string key;
        std::optional<Value> value;  // empty: delete
    };
    // One frame's writes, committed together or not at all.
    struct Frame {
        std::uint64_t number = 0;
        std::vector<Change> changes;
    };

    // Outcome of trying one file: usable, broken (to be moved aside), existing but not
    // openable for writing, or unavailable.
    enum class OpenOutcome { Opened, Broken, CannotOpen, Unavailable };
    void OpenFile();
    OpenOutcome TryOpen(std::string& reason, bool loadValues);
    bool LoadReadOnly(std::string& reason);
    bool LoadReadOnlyFrom(const std::string& uri, std::string& reason);
    void WaitForWritableFile(const std::string& reason);
    bool ReopenForWriting();
    void SetCheckpointOnClose(bool enabled);
    int LimitJournal(std::string& reason);
    OpenOutcome InspectSchema(std::string& reason, bool& empty);
    int CreateSchema(std::string& reason);
    int LoadValues(std::string& reason);
    static std::optional<Value> ReadRow(sqlite3_stmt* row);
    int PrepareStatements(std::string& reason);
    void CloseDatabase();
    void Forget();

    const Value* Find(std::string_view key) const;
    void Write(std::string_view key, Value value);
    std::vector<Change> CollectChanges() const;
    void QueueFrame(std::vector<Change> changes);

    // The store's thread, and what it does with the file (only it touches the connection
    // once it runs).
    void StartWriter();
    void StopWriter();
    void WriterLoop();
    void WriteDue(bool evenIfWaiting);
    bool WriteNext(std::unique_lock<std::mutex>& lock);
    bool WriteFrame(const Frame& frame, std::string& reason);
    bool WriteChanges(const std::vector<Change>& changes, std::string& reason);
    bool Upsert(const std::string& key, const Value& value, std::string& reason);
    bool Remove(const std::string& key, std::string& reason);
    bool Run(sqlite3_stmt* statement, std::string& reason);
    void Checkpoint();
    void ReportCommitFailure(const std::string& reason, size_t pending);
    void ReportCommitRecovery();
    size_t PendingLocked() const;

    static bool SameValue(const Value& a, const Value& b);

    const Commits _commits;
    std::string _path;

    // The store's thread owns these while it runs; Open and Close use them around it.
    Database _db;
    Statement _begin;
    Statement _commit;
    Statement _rollback;
    Statement _upsert;
    Statement _delete;
    // The file is there (or may be created) but cannot be written yet; the values in
    // memory are the file's, so the pending frames may go in once it can be.
    bool _waitingForFile = false;
    std::string _waitingCause;
    int _failedCommits = 0;
    bool _wroteSinceCheckpoint = false;

    // The main thread's: what the game reads, and what the file holds once the pending
    // frames are committed.
    Values _values;
    Values _stored;
    std::set<std::string, std::less<>> _dirty;
    std::uint64_t _lastFrame = 0;
    // A file is in use (written, or waited for); otherwise the values live in memory only.
    bool _usingFile = false;
    // Without a file: why, and whether anything was written since.
    std::string _noFileCause;
    bool _wroteWithoutFile = false;

    // Between the two threads.
    mutable std::mutex _mutex;
    std::condition_variable _wake;     // the writer: a new frame, or stop
    std::condition_variable _written;  // WaitForWrites: a commit or a failure
    std::deque<Frame> _pending;        // oldest first
    size_t _inFlight = 0;              // changes of the frame being committed
    std::string _lastFailure;
    std::uint64_t _attempts = 0;
    bool _lastAttemptFailed = false;
    Clock::time_point _retryAt;
    bool _stopping = false;
    std::thread _writer;

    std::atomic<bool> _persistent{false};
    std::atomic<int64_t> _commitCount{0};
    std::atomic<int64_t> _checkpointCount{0};
};

}  // namespace orbitune
