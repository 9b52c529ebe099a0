#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orbitune {

// The key-value preferences store: int32, float and string values under text keys,
// kept in one SQLite file (WAL, synchronous=NORMAL).
//
// Reads are served from memory. Writes change the in-memory view at once and are
// written to the file together, in one transaction, by CommitFrame() at the end of
// the frame, so the writes of one frame land all or none. Writing the value a key
// already holds costs nothing, and a frame without changes runs no SQL.
//
// A key holds one kind of value; a write replaces the kind. A read of another kind
// than the key holds returns the caller's default (HasKey still says true).
// The empty key is refused: reads give the default, writes are ignored.
//
// Nothing is reported to the game: an unusable file is moved aside (never deleted)
// and replaced by a fresh one; a file that can be read but not written (a read-only
// file or folder) is read, and its changes wait until it can be written; if no file can
// be used at all the store keeps its values in memory for the session. A frame whose
// transaction cannot be committed (a full disk) stays pending; pending frames are
// retried in order at every CommitFrame(). All of it is logged; unsavedCause() tells
// the game while something waits. Main thread only.
class PlayerPrefs {
  public:
    PlayerPrefs();
    // Same as default construction followed by Open(path).
    explicit PlayerPrefs(const std::string& path);
    ~PlayerPrefs();
    PlayerPrefs(const PlayerPrefs&) = delete;
    PlayerPrefs& operator=(const PlayerPrefs&) = delete;

    // Opens (or creates, with its parent directories) the store file and loads every
    // value, replacing whatever the store held in memory. A store already open is
    // committed and closed first.
    void Open(const std::string& path);
    // Commits what is pending and closes the file. The values stay readable in memory.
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

    // Writes this frame's changes in one transaction. Called by the frame loop at the
    // end of every frame, and by Close().
    void CommitFrame();

    // Diagnostics (tests, benchmarks, the log).
    const std::string& path() const { return _path; }
    // False while the values live in memory only (no usable file).
    bool isPersistent() const { return _db != nullptr; }
    // Transactions committed since Open().
    int64_t commitCount() const { return _commitCount; }
    // Changes not yet in the file: this frame's and those of frames waiting for a retry.
    size_t pendingChanges() const;
    // Why changes are waiting (the file cannot be written, a commit failed); empty when
    // everything written is in the file.
    std::string unsavedCause() const;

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
    struct Change {
        std::string key;
        std::optional<Value> value;  // empty: delete
    };
    // One frame's writes, committed together or not at all.
    using FrameChanges = std::vector<Change>;

    // Outcome of trying one file: usable, broken (to be moved aside), existing but not
    // openable for writing, or unavailable.
    enum class OpenOutcome { Opened, Broken, CannotOpen, Unavailable };
    OpenOutcome TryOpen(std::string& reason, bool loadValues);
    bool LoadReadOnly(std::string& reason);
    bool LoadReadOnlyFrom(const std::string& uri, std::string& reason);
    void WaitForWritableFile(const std::string& reason);
    bool ReopenForWriting();
    void SetCheckpointOnClose(bool enabled);
    OpenOutcome InspectSchema(std::string& reason, bool& empty);
    int CreateSchema(std::string& reason);
    int LoadValues(std::string& reason);
    static std::optional<Value> ReadRow(sqlite3_stmt* row);
    int PrepareStatements(std::string& reason);
    void CloseDatabase();
    void Forget();

    const Value* Find(std::string_view key) const;
    void Write(std::string_view key, Value value);
    void MarkDirty(const std::string& key);
    FrameChanges CollectChanges() const;
    void QueueFrame(FrameChanges changes);
    bool CommitPending();
    bool WriteChanges(const FrameChanges& changes, std::string& reason);
    bool Upsert(const std::string& key, const Value& value, std::string& reason);
    bool Remove(const std::string& key, std::string& reason);
    bool Run(sqlite3_stmt* statement, std::string& reason);
    void ReportCommitFailure(const std::string& reason);

    static bool SameValue(const Value& a, const Value& b);

    std::string _path;
    Database _db;
    Statement _begin;
    Statement _commit;
    Statement _rollback;
    Statement _upsert;
    Statement _delete;

    Values _values;  // what the game reads
    Values _stored;  // what the file holds once the pending frames are committed
    std::set<std::string, std::less<>> _dirty;
    std::deque<FrameChanges> _pending;  // oldest first
    // The file is there (or may be created) but cannot be written yet; the values in
    // memory are the file's, so the pending frames may go in once it can be.
    bool _waitingForFile = false;
    int _framesUntilReopen = 0;

    int64_t _commitCount = 0;
    int _failedCommits = 0;
    std::string _lastFailure;
};

}  // namespace orbitune
