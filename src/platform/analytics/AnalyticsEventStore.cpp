/*
 * Keeps events in one SQLite table through prepared statements that live as long as the
 * connection. Open sorts what TryOpen finds into three outcomes and falls back to OpenInMemory
 * when the file cannot be used. After that, appending, reading and marking each run their own
 * statement, and do nothing or return an empty result if it was not prepared. A row holds the
 * event as JSON without id and time; those live in columns, and ReadRows puts them back. Trimming
 * happens in Commit alone, so appends outside a transaction do not shorten the queue.
 */
#include "platform/analytics/AnalyticsEventStore.h"

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/io/SqliteFile.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

namespace orbitune::analytics {

namespace fs = std::filesystem;

namespace {

// AUTOINCREMENT does not reuse the id of a deleted row, so id order stays the order of appending.
// IF NOT EXISTS looks at the table's name only; whether its columns fit shows in PrepareAll.
constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " event TEXT NOT NULL,"
    " time_ms INTEGER NOT NULL,"
    " uploaded INTEGER NOT NULL DEFAULT 0)";

// SQLite leaves a null handle when it cannot allocate a connection, hence the text for null. The
// message is copied because a later call on the connection may overwrite it.
std::string ErrorOf(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

}  // namespace

// sqlite3_close refuses while statements are still unfinalized, so an owner must release its
// statements first, as Close and ReadFile do.
void AnalyticsEventStore::DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

void AnalyticsEventStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

AnalyticsEventStore::AnalyticsEventStore() = default;

AnalyticsEventStore::~AnalyticsEventStore() {
    Close();
}

// Statements go before the connection they belong to. A second call finds null pointers and
// changes nothing; _path is kept.
void AnalyticsEventStore::Close() {
    _trim.reset();
    _insert.reset();
    _selectAll.reset();
    _selectPending.reset();
    _markUploaded.reset();
    _countPending.reset();
    _db.reset();
    _persistent = false;
}

void AnalyticsEventStore::Open(const std::string& path) {
    Close();
    _path = path;
    std::string reason;
    OpenOutcome outcome = TryOpen(path, reason);
    if (outcome == OpenOutcome::Broken) {
        // TryOpen leaves its connection in _db even when it fails, and that must be closed before
        // the file is moved.
        Close();
        std::string aside;
        if (std::string moveError; SqliteFile::MoveAside(path, "broken", aside, moveError)) {
            Log::Warning(fmt::format("Analytics store {} is unusable ({}); kept as {}", path,
                                     reason, aside));
            // The path is free now, so this attempt starts a new file. If it fails too, in
            // whatever way, the session continues in memory.
            outcome = TryOpen(path, reason);
        } else {
            outcome = OpenOutcome::Unavailable;
        }
    }
    if (outcome == OpenOutcome::Opened) {
        _persistent = true;
        return;
    }
    // Clears the connection and any statements a failed attempt left, before OpenInMemory puts a
    // new connection in _db.
    Close();
    Log::Error(fmt::format(
        "Analytics store {} cannot be used ({}); events are kept in memory for this session", path,
        reason));
    OpenInMemory();
}

// Broken lets Open move the file aside; Unavailable covers the other failures and leaves the file
// where it is. On failure `reason` holds the text for the log.
AnalyticsEventStore::OpenOutcome AnalyticsEventStore::TryOpen(const std::string& path,
                                                              std::string& reason) {
    std::error_code ec;
    // Has to be asked before opening, because SQLITE_OPEN_CREATE would make the file exist.
    bool existed = fs::exists(path, ec);
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
    }
    sqlite3* raw = nullptr;
    int code =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the code is checked: SQLite usually returns a handle even when opening fails,
    // and it still has to be closed.
    _db.reset(raw);
    if (code != SQLITE_OK) {
        reason = ErrorOf(raw);
        return SqliteFile::IsDamage(code) ? OpenOutcome::Broken : OpenOutcome::Unavailable;
    }
    // Set before the first statement, since switching to WAL may have to wait for another
    // connection's lock, here up to 2000 ms.
    sqlite3_busy_timeout(raw, 2000);
    sqlite3_extended_result_codes(raw, 1);
    // The log is checkpointed as it grows and cut back after: it never fills a small disk.
    const std::string limits =
        fmt::format("PRAGMA wal_autocheckpoint = {}; PRAGMA journal_size_limit = {}",
                    CheckpointPages, JournalLimit);
    // Opening hardly looks at the content, so a file that is no database usually fails at one of
    // these statements instead.
    if (!Exec("PRAGMA journal_mode=WAL", reason) || !Exec("PRAGMA synchronous=NORMAL", reason) ||
        !Exec(limits.c_str(), reason) || !Exec(Schema, reason)) {
        int failure = sqlite3_errcode(raw);
        // Extended codes carry the primary code in their low byte: 261 (SQLITE_BUSY_RECOVERY) &
        // 0xff is 5, SQLITE_BUSY. A plain SQLITE_ERROR counts against the file only if it was
        // there before this call.
        return SqliteFile::IsDamage(failure) || (existed && (failure & 0xff) == SQLITE_ERROR)
                   ? OpenOutcome::Broken
                   : OpenOutcome::Unavailable;
    }
    // A table of another shape fails here: the file is some other program's.
    if (!PrepareAll(reason)) {
        return OpenOutcome::Broken;
    }
    return OpenOutcome::Opened;
}

bool AnalyticsEventStore::OpenInMemory() {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    _db.reset(raw);
    std::string reason;
    bool ok = raw && Exec(Schema, reason) && PrepareAll(reason);
    if (!ok) {
        Log::Error("Analytics events cannot be kept at all: " + reason);
        Close();
    }
    return ok;
}

// Stops at the first statement that does not compile, which leaves the later ones null; callers
// treat that as a failed open and call Close.
bool AnalyticsEventStore::PrepareAll(std::string& reason) {
    return Prepare(_insert, "INSERT INTO events (event, time_ms) VALUES (?, ?)", reason) &&
           Prepare(_selectAll, "SELECT id, event, time_ms FROM events ORDER BY id", reason) &&
           Prepare(_selectPending,
                   "SELECT id, event, time_ms FROM events WHERE uploaded = 0 ORDER BY id LIMIT ?",
                   reason) &&
           Prepare(_markUploaded, "UPDATE events SET uploaded = 1 WHERE uploaded = 0 AND id <= ?",
                   reason) &&
           Prepare(_countPending, "SELECT COUNT(*) FROM events WHERE uploaded = 0", reason) &&
           Prepare(_trim,
                   "DELETE FROM events WHERE id <= "
                   "(SELECT id FROM events ORDER BY id DESC LIMIT 1 OFFSET ?)",
                   reason);
}

bool AnalyticsEventStore::Prepare(Statement& statement, const char* sql, std::string& reason) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(_db.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
        reason = ErrorOf(_db.get());
        return false;
    }
    statement.reset(raw);
    return true;
}

bool AnalyticsEventStore::Exec(const char* sql, std::string& reason) {
    char* message = nullptr;
    if (sqlite3_exec(_db.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is SQLite's allocation: it is copied into `reason` first, then freed.
        reason = message ? message : ErrorOf(_db.get());
        sqlite3_free(message);
        return false;
    }
    return true;
}

// If BEGIN fails, the following appends are committed one by one, and Commit finds no transaction
// and returns.
void AnalyticsEventStore::Begin() {
    std::string reason;
    if (_db && !Exec("BEGIN", reason)) {
        Log::Warning("Analytics store: " + reason);
    }
}

void AnalyticsEventStore::Commit() {
    std::string reason;
    // Autocommit is on when no transaction is open, either because Begin failed or because SQLite
    // rolled back by itself after an error.
    if (!_db || sqlite3_get_autocommit(_db.get()) != 0) {
        return;
    }
    // Runs inside the transaction, so new events and the removal of old ones reach the file
    // together.
    Trim();
    if (!Exec("COMMIT", reason)) {
        Log::Error("Analytics events could not be written: " + reason);
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. The
        // events of this group are lost.
        Exec("ROLLBACK", reason);
    }
}

// The oldest events go once the queue holds MaxEvents: a collector that is never reached
// must not fill the disk.
void AnalyticsEventStore::Trim() {
    if (!_trim) {
        return;
    }
    sqlite3_stmt* trim = _trim.get();
    sqlite3_reset(trim);
    // The offset skips the newest MaxEvents rows. With ids 1 to 2003 it skips 2003 down to 4 and
    // yields 3, so 1 to 3 are deleted and 2000 remain. With 2000 rows or fewer the subquery is
    // NULL and nothing matches.
    sqlite3_bind_int64(trim, 1, MaxEvents);
    if (sqlite3_step(trim) != SQLITE_DONE) {
        Log::Error("Analytics store: old events could not be removed: " + ErrorOf(_db.get()));
    } else if (int removed = sqlite3_changes(_db.get()); removed > 0 && !_trimmed) {
        _trimmed = true;
        Log::Warning(
            fmt::format("Analytics store {} keeps the newest {} events; older ones are "
                        "dropped",
                        _path, MaxEvents));
    }
    sqlite3_reset(trim);
}

std::int64_t AnalyticsEventStore::Append(const AnalyticsEvent& event) {
    if (!_insert) {
        return 0;
    }
    sqlite3_stmt* insert = _insert.get();
    std::string text = event.ToJsonText(false, false);
    sqlite3_reset(insert);
    sqlite3_bind_text(insert, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 2, event.timeMs);
    if (sqlite3_step(insert) != SQLITE_DONE) {
        Log::Error("Analytics event could not be stored: " + ErrorOf(_db.get()));
        sqlite3_reset(insert);
        return 0;
    }
    sqlite3_reset(insert);
    // Ids start at 1, so 0 is free to mean failure.
    return sqlite3_last_insert_rowid(_db.get());
}

std::vector<AnalyticsEvent> AnalyticsEventStore::ReadRows(sqlite3_stmt* statement,
                                                          const std::string& path) {
    std::vector<AnalyticsEvent> events;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        std::int64_t id = sqlite3_column_int64(statement, 0);
        // The pointer is valid only until the next step or reset, so the text is copied right
        // away.
        const unsigned char* raw = sqlite3_column_text(statement, 1);
        std::string text = raw ? reinterpret_cast<const char*>(raw) : "";
        std::string error;
        JsonResult<nlohmann::json> json = JsonText::Parse(text);
        std::optional<AnalyticsEvent> event =
            json ? AnalyticsEvent::FromJson(*json, error) : std::nullopt;
        if (!event) {
            Log::Warning(fmt::format("Analytics event {} in {} is unreadable ({}); skipped", id,
                                     path, json ? error : json.error));
            // One bad row does not end the read. The row stays in the table and is met again by
            // later reads that cover it.
            continue;
        }
        event->id = id;
        event->timeMs = sqlite3_column_int64(statement, 2);
        events.push_back(std::move(*event));
    }
    // Rows read before the error are still returned.
    if (code != SQLITE_DONE) {
        Log::Error(fmt::format("Analytics events in {} could not be read: {}", path,
                               sqlite3_errmsg(sqlite3_db_handle(statement))));
    }
    sqlite3_reset(statement);
    return events;
}

std::vector<AnalyticsEvent> AnalyticsEventStore::ReadAll() {
    if (!_selectAll) {
        return {};
    }
    return ReadRows(_selectAll.get(), _path);
}

// SQL applies the limit before ReadRows skips unreadable rows, so the result can be shorter than
// `limit` while more events wait. Binding needs a statement that is not running; ReadRows leaves
// it reset.
std::vector<AnalyticsEvent> AnalyticsEventStore::ReadNotUploaded(int limit) {
    if (!_selectPending) {
        return {};
    }
    sqlite3_bind_int(_selectPending.get(), 1, limit);
    return ReadRows(_selectPending.get(), _path);
}

// Marks every pending row up to the id, including ones ReadRows skipped. With 4, 5 and 7 pending,
// 5 marks 4 and 5 and leaves 7.
void AnalyticsEventStore::MarkUploaded(std::int64_t throughId) {
    if (!_markUploaded) {
        return;
    }
    sqlite3_stmt* mark = _markUploaded.get();
    sqlite3_reset(mark);
    sqlite3_bind_int64(mark, 1, throughId);
    if (sqlite3_step(mark) != SQLITE_DONE) {
        Log::Error("Analytics upload mark could not be stored: " + ErrorOf(_db.get()));
    }
    sqlite3_reset(mark);
}

std::int64_t AnalyticsEventStore::CountNotUploaded() {
    if (!_countPending) {
        return 0;
    }
    sqlite3_stmt* count = _countPending.get();
    sqlite3_reset(count);
    std::int64_t n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
    // The step stopped on a row, so without this reset the read would stay open and hold back
    // checkpoints of the log.
    sqlite3_reset(count);
    return n;
}

std::vector<AnalyticsEvent> AnalyticsEventStore::ReadFile(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        return {};
    }
    sqlite3* raw = nullptr;
    int code =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (code != SQLITE_OK) {
        Log::Error(fmt::format("Analytics store {} cannot be read: {}", path, ErrorOf(raw)));
        return {};
    }
    sqlite3_busy_timeout(raw, 2000);
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT id, event, time_ms FROM events ORDER BY id", -1, &select,
                           nullptr) != SQLITE_OK) {
        Log::Error(fmt::format("Analytics store {} cannot be read: {}", path, ErrorOf(raw)));
        return {};
    }
    // Declared after `db`, so it is finalized before the connection closes.
    Statement statement(select);
    return ReadRows(select, path);
}

}  // namespace orbitune::analytics
