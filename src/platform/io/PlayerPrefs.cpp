/*
 * Holds typed settings in memory and copies their changes to an SQLite file, one transaction a
 * frame. Setters touch only `_values` and `_dirty`; CommitFrame compares the dirty keys with
 * `_stored` and queues the differences, which the store's thread, or the caller itself, writes in
 * order through WriteNext. These three containers belong to the calling thread, while the mutex
 * guards the queue and the outcome of the last attempt. Opening sorts a file into usable, readable
 * only, unavailable or broken, and changes stay queued when it may become writable later. Close
 * must stop the writer before the connection goes.
 */
#include "platform/io/PlayerPrefs.h"

#include "platform/Log.h"
#include "platform/io/SqliteFile.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

namespace orbitune {
namespace {

namespace fs = std::filesystem;

// "ORBT": marks the file as this game's store, so a foreign database is not mistaken for one.
constexpr int32_t kApplicationId = 0x4F524254;
// Must equal the user_version that kCreateSchema writes: InspectSchema treats any other number as
// a broken store, which OpenFile moves aside.
constexpr int kSchemaVersion = 1;
// Long enough to ride out another connection's checkpoint, short enough not to stall a frame.
constexpr int kBusyTimeoutMs = 50;

// Beyond this many waiting frames the oldest two are merged: still all-or-nothing, and
// the merged state is one the game had at the end of a frame.
constexpr size_t kMaxPendingFrames = 512;

// quick_check lists every fault; the start of the list is enough for the log.
constexpr size_t kMaxReportedCheck = 160;

// These numbers are stored in the `kind` column, so changing their meaning would make existing
// rows unreadable or misread. The CHECK in kCreateSchema allows just 0 to 2, so a new kind needs a
// new schema too.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;

// One transaction, so a crash leaves either an empty database, which InspectSchema accepts as new,
// or a complete store. `value` has no declared type, so SQLite keeps each number or text in the
// form it was bound, which ReadRow relies on.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 2),"
    "  value NOT NULL"
    ") WITHOUT ROWID;"
    "PRAGMA application_id = 1330790996;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1330790996);

// SQLite's message, with the system's reason when a system call failed ("disk I/O error:
// No space left on device").
std::string ErrorText(sqlite3* db, int code) {
    // The connection's message describes its latest call, so it is used only when the primary
    // codes match. The low byte is the primary code: 778 (SQLITE_IOERR_WRITE) & 0xff is 10
    // (SQLITE_IOERR). Otherwise the general text for `code` is given.
    if (db == nullptr || (sqlite3_errcode(db) & 0xff) != (code & 0xff)) {
        return sqlite3_errstr(code);
    }
    std::string text = sqlite3_errmsg(db);
    if (int system = sqlite3_system_errno(db); system != 0) {
        text += fmt::format(": {}", std::strerror(system));
    }
    return text;
}

// Runs SQL that returns at most one interesting value: the first column of the first row.
int QueryFirst(sqlite3* db, const char* sql, std::string& result, std::string& reason) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    if (code != SQLITE_OK) {
        reason = ErrorText(db, code);
        return code;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    result.clear();
    code = sqlite3_step(raw);
    if (code == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(raw, 0);
        result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        return SQLITE_OK;
    }
    if (code == SQLITE_DONE) {
        return SQLITE_OK;
    }
    reason = ErrorText(db, code);
    return code;
}

int Execute(sqlite3* db, const char* sql, std::string& reason) {
    char* message = nullptr;
    int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        reason = message != nullptr ? message : sqlite3_errstr(code);
    }
    sqlite3_free(message);
    return code;
}

bool CreateParentDirectories(const std::string& path, std::string& error) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) {
        return true;
    }
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
        error = fmt::format("cannot create {} ({})", parent.string(), ec.message());
        return false;
    }
    return true;
}

// An SQLite URI for the file, with the characters that URIs reserve escaped.
std::string FileUri(const std::string& path, const char* query) {
    // "/a?b" with "mode=ro" becomes "file:/a%3Fb?mode=ro"; unescaped, the name would end at its
    // own question mark.
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

// SQLite creates the WAL index with the mode the database file had then: one made while
// the file was read-only stays read-only, and with it every later connection.
void MatchCompanionPermissions(const std::string& path) {
    std::error_code ec;
    const fs::perms mode = fs::status(path, ec).permissions();
    if (ec) {
        return;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string companion = path + suffix;
        if (fs::exists(companion, ec) && fs::status(companion, ec).permissions() != mode) {
            fs::permissions(companion, mode, ec);
        }
    }
}

bool HasContent(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec) && fs::file_size(path, ec) > 0;
}

// SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the key must live until Run
// has stepped the statement and cleared its bindings.
void BindKey(sqlite3_stmt* statement, const std::string& key) {
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

}  // namespace

void PlayerPrefs::DatabaseCloser::operator()(sqlite3* db) const {
    // sqlite3_close refuses a connection that still has statements, so they must be finalized
    // before this runs; CloseDatabase keeps that order.
    sqlite3_close(db);
}

void PlayerPrefs::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

PlayerPrefs::PlayerPrefs(Commits commits) : _commits(commits) {}

PlayerPrefs::PlayerPrefs(const std::string& path, Commits commits) : _commits(commits) {
    Open(path);
}

PlayerPrefs::~PlayerPrefs() {
    Close();
}

void PlayerPrefs::Open(const std::string& path) {
    // Close comes first so that the old store's changes are written under its own path; Forget
    // then drops its values before the new path is set. The writer starts last, because it uses
    // the connection without the lock and must not meet one half opened.
    Close();
    Forget();
    _path = path;
    OpenFile();
    _persistent = _db != nullptr;
    // A store waiting for a writable file also counts as using one, so that CommitFrame queues its
    // changes and does not treat them as memory only.
    _usingFile = _db != nullptr || _waitingForFile;
    if (_usingFile) {
        StartWriter();
    }
}

// Decides what becomes of the store: opened, waiting for a writable file, replaced by a fresh one,
// or memory only. Reading without writing is tried before a file that will not open can be called
// broken, so such a file is moved aside only when neither way works.
void PlayerPrefs::OpenFile() {
    std::string reason;
    if (_path.empty()) {
        _noFileCause = "the store has no file";
        Log::Error("Preferences store has no file; keeping preferences in memory only");
        return;
    }
    if (!CreateParentDirectories(_path, reason)) {
        // Like a folder that cannot be written: the changes wait until the folder can be made.
        WaitForWritableFile(reason);
        return;
    }
    OpenOutcome outcome = TryOpen(reason, true);
    if (outcome == OpenOutcome::CannotOpen || outcome == OpenOutcome::Unavailable) {
        // A file that cannot be written may still be read: the player keeps their state.
        std::error_code ec;
        const bool existed = fs::exists(_path, ec);
        std::string readError;
        if (existed && LoadReadOnly(readError)) {
            WaitForWritableFile(reason);
            return;
        }
        if (!existed && outcome == OpenOutcome::Unavailable) {
            WaitForWritableFile(reason);  // nothing stored yet: a fresh store may come later
            return;
        }
        // The file can be neither opened nor read, so it takes the way of a broken one. An
        // Unavailable file, for example a locked one, skips this and stays where it is, with
        // preferences in memory only.
        if (outcome == OpenOutcome::CannotOpen) {
            reason += "; reading it failed too (" + readError + ")";
            outcome = OpenOutcome::Broken;
        }
    }
    if (outcome == OpenOutcome::Broken) {
        std::string aside;
        std::string moveError;
        // Forget also clears `_noFileCause`, so the calls to it here come before the cause is set.
        // It leaves `_path` alone, which the move and the second TryOpen need.
        Forget();
        if (!SqliteFile::MoveAside(_path, "corrupt", aside, moveError)) {
            _noFileCause = "the store file is unusable and could not be moved aside";
            Log::Error(fmt::format(
                "Preferences store {} is unusable ({}) and could not be moved aside ({}); "
                "keeping preferences in memory only",
                _path, reason, moveError));
            return;
        }
        Log::Error(fmt::format(
            "Preferences store {} is unusable ({}); moved it to {} and started a fresh store",
            _path, reason, aside));
        outcome = TryOpen(reason, true);
        if (outcome != OpenOutcome::Opened) {
            Forget();
        }
    }
    if (outcome != OpenOutcome::Opened) {
        _noFileCause = reason;
        Log::Error(fmt::format(
            "Preferences store {} could not be opened ({}); keeping preferences in memory only",
            _path, reason));
    }
}

// Opens the file and checks it before the statements that set it up, so a damaged or foreign file
// gets no schema or settings of this store. With `loadValues` false, as ReopenForWriting calls it,
// the maps in memory stay untouched: they are newer than the file and belong to the calling
// thread, not the writer. On success the connection and its statements are ready; on failure `_db`
// is null.
PlayerPrefs::OpenOutcome PlayerPrefs::TryOpen(std::string& reason, bool loadValues) {
    std::error_code ec;
    bool existed = fs::exists(_path, ec);
    // Damage sends the file aside, and so does a file that exists but cannot be opened at
    // all; anything else (locked, out of memory, I/O) leaves the file alone.
    auto fail = [&](int code) {
        _db.reset();
        int primary = code & 0xff;
        if (SqliteFile::IsDamage(code)) {
            return OpenOutcome::Broken;
        }
        bool cannotOpen = (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY) && existed;
        return cannotOpen ? OpenOutcome::CannotOpen : OpenOutcome::Unavailable;
    };

    sqlite3* raw = nullptr;
    int code =
        sqlite3_open_v2(_path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    _db.reset(raw);
    if (code != SQLITE_OK) {
        reason = ErrorText(raw, code);
        return fail(code);
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Until the file has passed its checks, closing must not checkpoint: that would fold
    // a WAL into a broken file, or delete it, instead of moving it aside with the file.
    SetCheckpointOnClose(false);
    // SQLite falls back to a read-only connection when the file cannot be written. That is acted
    // on only after the checks, so a damaged or foreign read-only file is reported as broken and
    // not as readable.
    bool readOnly = sqlite3_db_readonly(raw, "main") == 1;

    std::string check;
    code = QueryFirst(raw, "PRAGMA quick_check", check, reason);
    if (code != SQLITE_OK) {
        return fail(code);
    }
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');
        if (check.size() > kMaxReportedCheck) {
            check.resize(kMaxReportedCheck);
            check += "...";
        }
        reason = "integrity check failed: " + check;
        _db.reset();
        return OpenOutcome::Broken;
    }
    bool empty = false;
    OpenOutcome schema = InspectSchema(reason, empty);
    if (schema != OpenOutcome::Opened) {
        _db.reset();
        return schema;
    }
    if (readOnly) {
        _db.reset();
        reason = "the file is read-only";
        return OpenOutcome::CannotOpen;
    }
    std::string mode;
    code = QueryFirst(raw, "PRAGMA journal_mode = WAL", mode, reason);
    if (code == SQLITE_OK && mode != "wal") {
        Log::Warning(
            fmt::format("Preferences store {} runs in journal mode {}, not WAL", _path, mode));
    }
    if (code == SQLITE_OK) {
        code = Execute(raw, "PRAGMA synchronous = NORMAL", reason);
    }
    if (code == SQLITE_OK) {
        code = LimitJournal(reason);
    }
    // The order counts: preparing the statements needs the `prefs` table, so the schema of an
    // empty file comes before it.
    if (code == SQLITE_OK && empty) {
        code = CreateSchema(reason);
    }
    if (code == SQLITE_OK && loadValues) {
        code = LoadValues(reason);
    }
    if (code == SQLITE_OK) {
        code = PrepareStatements(reason);
    }
    if (code != SQLITE_OK) {
        // Forget would also throw away the live values and the waiting frames, which a failed
        // reopening must keep for the next try.
        if (loadValues) {
            Forget();
        } else {
            CloseDatabase();
        }
        return fail(code);
    }
    SetCheckpointOnClose(true);
    return OpenOutcome::Opened;
}

bool PlayerPrefs::LoadReadOnly(std::string& reason) {
    if (LoadReadOnlyFrom(FileUri(_path, "mode=ro"), reason)) {
        return true;
    }
    // In a folder that cannot be written SQLite cannot make the WAL index; with no WAL
    // left behind the database file alone is the whole state.
    if (!HasContent(_path + "-wal")) {
        return LoadReadOnlyFrom(FileUri(_path, "immutable=1"), reason);
    }
    return false;
}

bool PlayerPrefs::LoadReadOnlyFrom(const std::string& uri, std::string& reason) {
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(
        uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    _db.reset(raw);
    if (code == SQLITE_OK) {
        sqlite3_extended_result_codes(raw, 1);
        SetCheckpointOnClose(false);
        bool empty = false;
        OpenOutcome schema = InspectSchema(reason, empty);
        code = schema != OpenOutcome::Opened ? SQLITE_ERROR
               : empty                       ? SQLITE_OK
                                             : LoadValues(reason);
    } else {
        reason = ErrorText(raw, code);
    }
    _db.reset();
    // A read that broke off may have filled part of the maps, and the second try of LoadReadOnly
    // must start from empty ones.
    if (code != SQLITE_OK) {
        _values.clear();
        _stored.clear();
        return false;
    }
    return true;
}

// The log is checkpointed as it grows and cut back after, so it never takes more than a few
// hundred KB of the disk; the store's thread does it, never a frame.
int PlayerPrefs::LimitJournal(std::string& reason) {
    const std::string sql =
        fmt::format("PRAGMA wal_autocheckpoint = {}; PRAGMA journal_size_limit = {}",
                    CheckpointPages, JournalLimit);
    return Execute(_db.get(), sql.c_str(), reason);
}

// Keeps the store going without a connection: frames queue up, and WriteFrame tries
// ReopenForWriting at each attempt. `_lastFailure` gets the same text as `_waitingCause`, so a
// first attempt that fails for this cause is only counted by WriteNext and not logged again.
void PlayerPrefs::WaitForWritableFile(const std::string& reason) {
    _waitingForFile = true;
    _waitingCause = reason;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _lastFailure = reason;
    }
    Log::Error(fmt::format(
        "Preferences store {} cannot be written ({}); {} stored values read, changes are kept "
        "until they can be saved",
        _path, reason, _values.size()));
}

// Runs where frames are written, which can be the store's thread. The companions' permissions are
// matched before SQLite opens them. The reason of a failure is dropped, because WriteFrame reports
// the cause the store has been waiting for.
bool PlayerPrefs::ReopenForWriting() {
    std::string reason;
    if (!CreateParentDirectories(_path, reason)) {
        return false;
    }
    MatchCompanionPermissions(_path);
    if (TryOpen(reason, false) != OpenOutcome::Opened) {
        _db.reset();
        return false;
    }
    _waitingForFile = false;
    _persistent = true;
    Log::Info(fmt::format("Preferences store {} can be written again", _path));
    return true;
}

void PlayerPrefs::SetCheckpointOnClose(bool enabled) {
    // The SQLite option is the negative one: 1 turns the checkpoint off.
    sqlite3_db_config(_db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, enabled ? 0 : 1, nullptr);
}

PlayerPrefs::OpenOutcome PlayerPrefs::InspectSchema(std::string& reason, bool& empty) {
    sqlite3* db = _db.get();
    std::string applicationId;
    std::string version;
    std::string objects;
    std::string columns;
    int code = QueryFirst(db, "PRAGMA application_id", applicationId, reason);
    if (code == SQLITE_OK) {
        code = QueryFirst(db, "PRAGMA user_version", version, reason);
    }
    if (code == SQLITE_OK) {
        code = QueryFirst(db, "SELECT count(*) FROM sqlite_master", objects, reason);
    }
    if (code == SQLITE_OK) {
        // A missing table gives no rows, so group_concat is NULL and `columns` stays empty, which
        // fails the comparison below.
        code = QueryFirst(db,
                          "SELECT group_concat(name, ',') FROM "
                          "(SELECT name FROM pragma_table_info('prefs') ORDER BY cid)",
                          columns, reason);
    }
    if (code != SQLITE_OK) {
        return SqliteFile::IsDamage(code) ? OpenOutcome::Broken : OpenOutcome::Unavailable;
    }

    // Only a database with no id, no version and no objects is new. One with tables but no id
    // fails the id check, so another program's data is not written into.
    empty = applicationId == "0" && version == "0" && objects == "0";
    if (empty) {
        return OpenOutcome::Opened;
    }
    if (applicationId != std::to_string(kApplicationId)) {
        reason =
            fmt::format("not a preferences store of this game (application id {})", applicationId);
        return OpenOutcome::Broken;
    }
    if (version != std::to_string(kSchemaVersion)) {
        reason = fmt::format("unsupported store version {}", version);
        return OpenOutcome::Broken;
    }
    if (columns != "key,kind,value") {
        reason = "the prefs table is missing or has unexpected columns";
        return OpenOutcome::Broken;
    }
    return OpenOutcome::Opened;
}

int PlayerPrefs::CreateSchema(std::string& reason) {
    sqlite3* db = _db.get();
    int code = Execute(db, kCreateSchema, reason);
    // When a statement in the middle fails, the script stops with its transaction open. Autocommit
    // is off only inside a transaction, so a failed BEGIN is not rolled back. The first reason is
    // kept.
    if (code != SQLITE_OK && !sqlite3_get_autocommit(db)) {
        std::string ignored;
        Execute(db, "ROLLBACK", ignored);
    }
    return code;
}

int PlayerPrefs::LoadValues(std::string& reason) {
    sqlite3* db = _db.get();
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &raw, nullptr);
    if (code != SQLITE_OK) {
        reason = ErrorText(db, code);
        return code;
    }
    Statement select(raw);
    while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
        std::optional<Value> value = ReadRow(raw);
        if (!value) {
            Log::Warning(fmt::format(
                "Preferences store {}: ignored the unreadable value under key \"{}\"", _path, key));
            continue;
        }
        // Both maps start equal, so CollectChanges finds no difference until something is set. A
        // row skipped above stays in the file until a write under its key replaces it.
        _stored.emplace(key, *value);
        _values.emplace(std::move(key), std::move(*value));
    }
    if (code != SQLITE_DONE) {
        reason = ErrorText(db, code);
        return code;
    }
    return SQLITE_OK;
}

std::optional<PlayerPrefs::Value> PlayerPrefs::ReadRow(sqlite3_stmt* row) {
    int kind = sqlite3_column_int(row, 1);
    int type = sqlite3_column_type(row, 2);
    if (kind == kKindInt && type == SQLITE_INTEGER) {
        sqlite3_int64 number = sqlite3_column_int64(row, 2);
        // The store holds 32-bit integers, so 3000000000 is refused, not wrapped to -1294967296.
        if (number < std::numeric_limits<int32_t>::min() ||
            number > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
        return Value(static_cast<int32_t>(number));
    }
    if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        return Value(static_cast<float>(sqlite3_column_double(row, 2)));
    }
    if (kind == kKindString && type == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        return Value(std::string(text, static_cast<size_t>(sqlite3_column_bytes(row, 2))));
    }
    return std::nullopt;
}

int PlayerPrefs::PrepareStatements(std::string& reason) {
    struct Wanted {
        Statement* statement;
        const char* sql;
    };
    const Wanted wanted[] = {
        {&_begin, "BEGIN IMMEDIATE"},
        {&_commit, "COMMIT"},
        {&_rollback, "ROLLBACK"},
        {&_upsert,
         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&_delete, "DELETE FROM prefs WHERE key = ?1"},
    };
    for (const Wanted& each : wanted) {
        sqlite3_stmt* raw = nullptr;
        int code =
            sqlite3_prepare_v3(_db.get(), each.sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        if (code != SQLITE_OK) {
            reason = ErrorText(_db.get(), code);
            return code;
        }
        each.statement->reset(raw);
    }
    return SQLITE_OK;
}

// Queues the last changes, lets the writer make its final attempt and joins it, and only then
// closes the connection it used. What still waits is logged and dropped. The values stay in
// memory, so the getters keep answering. A second call does nothing, because `_usingFile` is false
// by then. CloseDatabase runs under the lock; Forget could not, as it takes the lock itself.
void PlayerPrefs::Close() {
    if (!_usingFile) {
        return;
    }
    CommitFrame();
    StopWriter();
    if (_commits == Commits::OnCaller) {
        WriteDue(true);  // one last try
    }
    std::lock_guard<std::mutex> lock(_mutex);
    if (const size_t pending = PendingLocked(); pending > 0) {
        Log::Error(fmt::format("Preferences store {}: {} changes could not be saved ({})", _path,
                               pending, _lastFailure));
        _pending.clear();
    }
    _waitingForFile = false;
    _usingFile = false;
    CloseDatabase();
}

void PlayerPrefs::CloseDatabase() {
    _persistent = false;
    // Statements go before the connection they belong to.
    _begin.reset();
    _commit.reset();
    _rollback.reset();
    _upsert.reset();
    _delete.reset();
    _db.reset();
}

// Returns the store to a state with no file and no values. It must run only while no writer thread
// exists, since it resets the connection and the queue together. `_lastFrame` is not reset, so
// frame numbers go on rising when another store is opened.
void PlayerPrefs::Forget() {
    CloseDatabase();
    _values.clear();
    _stored.clear();
    _dirty.clear();
    _waitingForFile = false;
    _waitingCause.clear();
    _noFileCause.clear();
    _wroteWithoutFile = false;
    _usingFile = false;
    _failedCommits = 0;
    _commitCount = 0;
    _checkpointCount = 0;
    std::lock_guard<std::mutex> lock(_mutex);
    _pending.clear();
    _lastFailure.clear();
    _lastAttemptFailed = false;
}

const PlayerPrefs::Value* PlayerPrefs::Find(std::string_view key) const {
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

// A value of another type counts as absent: after SetFloat("x", 1), GetInt("x", 5) returns 5.
int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) const {
    const Value* value = Find(key);
    const int32_t* number = value != nullptr ? std::get_if<int32_t>(value) : nullptr;
    return number != nullptr ? *number : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) const {
    const Value* value = Find(key);
    const float* number = value != nullptr ? std::get_if<float>(value) : nullptr;
    return number != nullptr ? *number : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* value = Find(key);
    const std::string* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return text != nullptr ? *text : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

void PlayerPrefs::SetInt(std::string_view key, int32_t value) {
    Write(key, Value(value));
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    // NaN differs from itself, so every write of it would look like a change, and SQLite would
    // store it as NULL, which the `value` column refuses.
    if (std::isnan(value)) {
        Log::Warning(fmt::format("Preferences: refused to store NaN under key \"{}\"", key));
        return;
    }
    Write(key, Value(value));
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Write(key, Value(std::string(value)));
}

// Changes memory only; the file is reached through CommitFrame. Setting the value a key already
// has leaves it clean, while the same number under another type, such as 1 after 1.0f, is a
// change.
void PlayerPrefs::Write(std::string_view key, Value value) {
    if (key.empty()) {
        Log::Warning("Preferences: refused a write under the empty key");
        return;
    }
    auto it = _values.find(key);
    if (it != _values.end()) {
        if (SameValue(it->second, value)) {
            return;
        }
        it->second = std::move(value);
    } else {
        it = _values.emplace(std::string(key), std::move(value)).first;
    }
    _dirty.insert(it->first);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) {
        return;
    }
    // The copy is needed because erasing destroys the stored key, and `key` itself might point
    // into it.
    std::string name = it->first;
    _values.erase(it);
    _dirty.insert(name);
}

bool PlayerPrefs::SameValue(const Value& a, const Value& b) {
    // Floats compare by value; NaN never gets in, and 0.0 and -0.0 are the same setting.
    return a == b;
}

size_t PlayerPrefs::pendingChanges() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return (_usingFile ? _dirty.size() : 0) + PendingLocked();
}

// The caller holds the lock. A frame that WriteNext has taken out of the queue is counted through
// `_inFlight`, and a key changed in two waiting frames counts twice.
size_t PlayerPrefs::PendingLocked() const {
    size_t count = _inFlight;
    for (const Frame& frame : _pending) {
        count += frame.changes.size();
    }
    return count;
}

std::string PlayerPrefs::unsavedCause() const {
    if (!_noFileCause.empty()) {
        return _wroteWithoutFile ? _noFileCause : std::string();
    }
    std::lock_guard<std::mutex> lock(_mutex);
    return _pending.empty() && _inFlight == 0 ? std::string() : _lastFailure;
}

std::uint64_t PlayerPrefs::newestUnsavedFrame() const {
    if (!_noFileCause.empty()) {
        return _wroteWithoutFile ? _lastFrame : 0;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // Frames that merely wait do not count until an attempt has failed; then the newest one's
    // number is given, and 0 otherwise.
    return _pending.empty() || _lastFailure.empty() ? 0 : _pending.back().number;
}

std::vector<PlayerPrefs::Change> PlayerPrefs::CollectChanges() const {
    std::vector<Change> changes;
    for (const std::string& key : _dirty) {
        auto live = _values.find(key);
        auto stored = _stored.find(key);
        bool hasLive = live != _values.end();
        bool hasStored = stored != _stored.end();
        // With 5 stored, setting 7 and then 5 again gives no change; neither does a new key that
        // is deleted again, as both maps lack it. A change without a value means that the row is
        // deleted.
        if (hasLive == hasStored && (!hasLive || SameValue(live->second, stored->second))) {
            continue;  // changed and changed back within the frame
        }
        changes.push_back({key, hasLive ? std::optional<Value>(live->second) : std::nullopt});
    }
    return changes;
}

// `_stored` moves on when a frame is queued, not when it is written, so the next frame is compared
// with the state the queue leads to. This holds because a failed frame goes back into the queue.
void PlayerPrefs::QueueFrame(std::vector<Change> changes) {
    for (const Change& change : changes) {
        if (change.value) {
            _stored.insert_or_assign(change.key, *change.value);
        } else {
            _stored.erase(change.key);
        }
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _pending.push_back({++_lastFrame, std::move(changes)});
        if (_pending.size() > kMaxPendingFrames) {
            // The newer frame wins and keeps its number: {a=1, b=2} merged into {a=3} gives {a=3,
            // b=2}. The 513th frame thus brings the queue back to 512.
            Frame oldest = std::move(_pending.front());
            _pending.pop_front();
            Frame& next = _pending.front();
            for (Change& change : oldest.changes) {
                bool overwritten =
                    std::any_of(next.changes.begin(), next.changes.end(),
                                [&](const Change& c) { return c.key == change.key; });
                if (!overwritten) {
                    next.changes.push_back(std::move(change));
                }
            }
        }
    }
    _wake.notify_one();
}

void PlayerPrefs::CommitFrame() {
    if (!_dirty.empty()) {
        if (!_usingFile) {
            // Memory only: the live values are all there is.
            _wroteWithoutFile = true;
            ++_lastFrame;
            _dirty.clear();
            return;
        }
        std::vector<Change> changes = CollectChanges();
        _dirty.clear();
        if (!changes.empty()) {
            QueueFrame(std::move(changes));
        }
    }
    // Runs even when nothing changed, so that a frame that failed earlier gets its next try once
    // its delay is over.
    if (_commits == Commits::OnCaller) {
        WriteDue(false);
    }
}

bool PlayerPrefs::WaitForWrites(std::chrono::milliseconds limit) {
    if (_commits == Commits::OnCaller) {
        WriteDue(true);
        return pendingChanges() == 0;
    }
    std::unique_lock<std::mutex> lock(_mutex);
    // The wait ends when the queue is empty, or when an attempt made after this call has failed;
    // the counter keeps an older failure from ending it at once. Changes not yet handed over by
    // CommitFrame are not written here and make the answer false.
    const std::uint64_t before = _attempts;
    _written.wait_for(lock, limit, [&] {
        return _inFlight == 0 && (_pending.empty() || (_attempts > before && _lastAttemptFailed));
    });
    return _dirty.empty() && PendingLocked() == 0;
}

// --- the store's thread ---

void PlayerPrefs::StartWriter() {
    if (_commits != Commits::OnStoreThread) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = false;
    }
    _writer = std::thread([this] { WriterLoop(); });
}

void PlayerPrefs::StopWriter() {
    if (!_writer.joinable()) {
        return;
    }
    {
        // Setting the flag under the lock keeps the notification from falling between the writer's
        // test and its wait. The lock is released before the join, as the writer needs it to
        // finish.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _writer.join();
}

// Frames are committed as they come, in order; a failed one is tried again after a delay
// (and once more when the store closes). A quiet moment after writing checkpoints the log.
void PlayerPrefs::WriterLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        const bool due = !_pending.empty() && (_stopping || Clock::now() >= _retryAt);
        if (due) {
            // While stopping, a frame is due whatever its delay, so without this break a failing
            // disk would keep the loop going.
            if (!WriteNext(lock) && _stopping) {
                break;  // the last try failed
            }
            continue;
        }
        if (_stopping) {
            break;
        }
        const auto woken = [this] { return _stopping || !_pending.empty(); };
        // During the retry delay only stopping ends the wait; newly queued frames stay behind the
        // failed one.
        if (!_pending.empty()) {
            _wake.wait_until(lock, _retryAt, [this] { return _stopping; });
        } else if (_wroteSinceCheckpoint) {
            if (!_wake.wait_for(lock, IdleCheckpoint, woken)) {
                lock.unlock();
                Checkpoint();
                lock.lock();
            }
        } else {
            _wake.wait(lock, woken);
        }
    }
    lock.unlock();
    if (_wroteSinceCheckpoint) {
        Checkpoint();
    }
}

// On the caller: what is due now (or, when `evenIfWaiting`, everything once).
void PlayerPrefs::WriteDue(bool evenIfWaiting) {
    std::unique_lock<std::mutex> lock(_mutex);
    // The first failure ends the loop, so `evenIfWaiting` tries a failing frame once and later
    // frames do not overtake it.
    while (!_pending.empty() && (evenIfWaiting || Clock::now() >= _retryAt)) {
        if (!WriteNext(lock)) {
            break;
        }
    }
}

// Commits the oldest waiting frame; called with the lock held, which is let go meanwhile so
// that the main thread never waits for the disk.
bool PlayerPrefs::WriteNext(std::unique_lock<std::mutex>& lock) {
    // The queue must not be empty. Until the outcome is known the frame is counted by `_inFlight`,
    // so pendingChanges does not drop while it is being written.
    Frame frame = std::move(_pending.front());
    _pending.pop_front();
    _inFlight = frame.changes.size();
    lock.unlock();
    std::string reason;
    const bool written = WriteFrame(frame, reason);
    lock.lock();
    _inFlight = 0;
    ++_attempts;
    _lastAttemptFailed = !written;
    bool newFailure = false;
    bool recovered = false;
    if (written) {
        ++_commitCount;
        _wroteSinceCheckpoint = true;
        // Recovery is announced only when the whole backlog is written; until then `_lastFailure`
        // stays, so unsavedCause can still explain the rest.
        recovered = _pending.empty() && !_lastFailure.empty();
        if (_pending.empty()) {
            _lastFailure.clear();
        }
    } else {
        // Back to the front, because a later frame may hold a newer value for the same key, which
        // this one would overwrite if written after it.
        _pending.push_front(std::move(frame));
        _retryAt = Clock::now() + RetryDelay;
        newFailure = reason != _lastFailure;
        _lastFailure = reason;
    }
    const size_t pending = PendingLocked();
    _written.notify_all();
    lock.unlock();
    // Logging happens without the lock. A failure with the same reason as before is only counted,
    // so a full disk does not add a line at each retry. The lock is taken again because the
    // callers' loops look at the queue next.
    if (newFailure) {
        ReportCommitFailure(reason, pending);
    } else if (!written) {
        ++_failedCommits;
    } else if (recovered) {
        ReportCommitRecovery();
    }
    lock.lock();
    return written;
}

bool PlayerPrefs::WriteFrame(const Frame& frame, std::string& reason) {
    if (_db == nullptr && !(_waitingForFile && ReopenForWriting())) {
        reason = _waitingCause;
        return false;
    }
    if (WriteChanges(frame.changes, reason)) {
        return true;
    }
    if ((sqlite3_extended_errcode(_db.get()) & 0xff) == SQLITE_READONLY) {
        // A connection that found the file read-only stays so: a fresh one is tried later.
        CloseDatabase();
        _waitingForFile = true;
        _waitingCause = reason;
    }
    return false;
}

bool PlayerPrefs::WriteChanges(const std::vector<Change>& changes, std::string& reason) {
    if (!Run(_begin.get(), reason)) {
        return false;
    }
    bool ok = true;
    for (const Change& change : changes) {
        ok = change.value ? Upsert(change.key, *change.value, reason) : Remove(change.key, reason);
        if (!ok) {
            break;
        }
    }
    if (ok) {
        ok = Run(_commit.get(), reason);
    }
    // Some errors, a full disk among them, can make SQLite roll back by itself; autocommit is then
    // on again and a ROLLBACK would fail. The first error stays in `reason`.
    if (!ok && !sqlite3_get_autocommit(_db.get())) {
        std::string ignored;
        Run(_rollback.get(), ignored);
    }
    return ok;
}

bool PlayerPrefs::Upsert(const std::string& key, const Value& value, std::string& reason) {
    sqlite3_stmt* statement = _upsert.get();
    BindKey(statement, key);
    // The kind and the bound type must match what ReadRow accepts. A float widens to a double
    // exactly, so it reads back as the same value.
    if (const int32_t* number = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(statement, 2, kKindInt);
        sqlite3_bind_int64(statement, 3, *number);
    } else if (const float* real = std::get_if<float>(&value)) {
        sqlite3_bind_int(statement, 2, kKindFloat);
        sqlite3_bind_double(statement, 3, static_cast<double>(*real));
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_int(statement, 2, kKindString);
        sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    return Run(statement, reason);
}

bool PlayerPrefs::Remove(const std::string& key, std::string& reason) {
    BindKey(_delete.get(), key);
    return Run(_delete.get(), reason);
}

bool PlayerPrefs::Run(sqlite3_stmt* statement, std::string& reason) {
    int code = sqlite3_step(statement);
    bool ok = code == SQLITE_DONE || code == SQLITE_ROW;
    if (!ok) {
        // The message is taken before the reset. The bindings are cleared after success and
        // failure alike, since they point at strings of the caller.
        reason = ErrorText(_db.get(), code);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

// Folds the log into the database and empties it (a quiet moment, the close).
void PlayerPrefs::Checkpoint() {
    if (_db == nullptr) {
        return;
    }
    const int code =
        sqlite3_wal_checkpoint_v2(_db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (code == SQLITE_OK) {
        _wroteSinceCheckpoint = false;
        ++_checkpointCount;
        return;
    }
    // Tried again after the next write; the log stays within its limit meanwhile.
    _wroteSinceCheckpoint = false;
    Log::Warning(fmt::format("Preferences store {}: the log could not be checkpointed ({})", _path,
                             ErrorText(_db.get(), code)));
}

void PlayerPrefs::ReportCommitFailure(const std::string& reason, size_t pending) {
    ++_failedCommits;
    Log::Error(fmt::format("Preferences commit to {} failed ({}); {} changes kept for retry", _path,
                           reason, pending));
}

void PlayerPrefs::ReportCommitRecovery() {
    // The count is 0 when the store only waited for its file and the first attempt got through;
    // ReopenForWriting has logged that already.
    if (_failedCommits > 0) {
        Log::Info(fmt::format("Preferences commit to {} succeeded after {} failed attempts", _path,
                              _failedCommits));
        _failedCommits = 0;
    }
}

}  // namespace orbitune
