/*
 * Wraps libpq so that results, connections and transactions are released by destructors and
 * failures surface as DatabaseError. A caller leases a connection from the pool, runs statements
 * on it and reads the rows as text; raw results pass through one check that either wraps them or
 * throws. Threads share the pool's idle list and free count under one mutex. A Transaction must
 * end before its lease does, since its destructor may still send a statement.
 */
#include "Database.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace orbitune::server {

namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Takes ownership of the result: it goes into the returned SqlRows, or is cleared here before the
// throw. The message is copied first because it lives inside the result; a null result leaves only
// the connection's message.
SqlRows Checked(pg_result* result, pg_conn* connection) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string why = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
        if (result) {
            PQclear(result);
        }
        throw DatabaseError(Trimmed(why));
    }
    return SqlRows(result);
}

}  // namespace

SqlRows::SqlRows(pg_result* result) : _result(result) {}

SqlRows::~SqlRows() {
    if (_result) {
        PQclear(_result);
    }
}

SqlRows::SqlRows(SqlRows&& other) noexcept : _result(other._result) {
    other._result = nullptr;
}

int SqlRows::Count() const {
    return PQntuples(_result);
}

long long SqlRows::Affected() const {
    const char* text = PQcmdTuples(_result);
    // PQcmdTuples gives an empty string for commands that have no row count.
    return text && *text ? std::atoll(text) : 0;
}

std::string SqlRows::Text(int row, int column) const {
    // An SQL NULL reads as an empty string here and as 0 in Number; only IsNull tells them apart.
    return std::string(PQgetvalue(_result, row, column),
                       static_cast<size_t>(PQgetlength(_result, row, column)));
}

long long SqlRows::Number(int row, int column) const {
    return std::atoll(PQgetvalue(_result, row, column));
}

bool SqlRows::IsNull(int row, int column) const {
    return PQgetisnull(_result, row, column) != 0;
}

DatabaseConnection::DatabaseConnection(const std::string& address) {
    _connection = PQconnectdb(address.c_str());
    // "already exists, skipping" and the like are not the log's business.
    PQsetNoticeProcessor(
        _connection, [](void*, const char*) {}, nullptr);
    if (PQstatus(_connection) != CONNECTION_OK) {
        std::string why = Trimmed(PQerrorMessage(_connection));
        // The destructor does not run when a constructor throws, so the handle is released here,
        // after its message was copied.
        PQfinish(_connection);
        _connection = nullptr;
        throw DatabaseError("cannot connect to the database: " + why);
    }
}

DatabaseConnection::~DatabaseConnection() {
    if (_connection) {
        PQfinish(_connection);
    }
}

bool DatabaseConnection::IsBroken() const {
    // PQstatus gives the last known state without asking the server, so a connection lost while
    // idle shows up only when a statement fails.
    return PQstatus(_connection) != CONNECTION_OK;
}

void DatabaseConnection::ExecScript(const std::string& sql) {
    Checked(PQexec(_connection, sql.c_str()), _connection);
}

SqlRows DatabaseConnection::Exec(const std::string& sql, const std::vector<SqlParam>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const SqlParam& param : params) {
        // These pointers borrow from params, which outlives the call. Text values are read up to
        // their terminating zero; the lengths matter for binary ones only.
        values.push_back(param.value.data());
        lengths.push_back(static_cast<int>(param.value.size()));
        formats.push_back(param.binary ? 1 : 0);
    }
    pg_result* result = PQexecParams(_connection, sql.c_str(), static_cast<int>(params.size()),
                                     nullptr, values.data(), lengths.data(), formats.data(), 0);
    return Checked(result, _connection);
}

DatabasePool::DatabasePool(std::string address, int size)
    : _address(std::move(address)), _free(size) {}

DatabasePool::Lease DatabasePool::Acquire(std::chrono::milliseconds wait) {
    std::unique_ptr<DatabaseConnection> connection;
    {
        std::unique_lock lock(_mutex);
        if (!_returned.wait_for(lock, wait, [this] { return _free > 0; })) {
            throw DatabaseError("no database connection came free in time");
        }
        // _free counts leases still allowed, not open connections: a pool of 4 starts with 4 free
        // and none idle, and connects on demand. The slot is taken under the lock, while the slow
        // connecting happens outside it.
        --_free;
        if (!_idle.empty()) {
            connection = std::move(_idle.back());
            _idle.pop_back();
        }
    }
    try {
        if (!connection || connection->IsBroken()) {
            connection = std::make_unique<DatabaseConnection>(_address);
        }
    } catch (...) {
        // Gives the slot back without a connection; otherwise each failed connect would shrink the
        // pool for good.
        Return(nullptr);
        throw;
    }
    return Lease(*this, std::move(connection));
}

void DatabasePool::Return(std::unique_ptr<DatabaseConnection> connection) {
    {
        std::lock_guard lock(_mutex);
        if (connection && !connection->IsBroken()) {
            _idle.push_back(std::move(connection));
        }
        ++_free;
    }
    _returned.notify_one();
}

Transaction::Transaction(DatabaseConnection& connection) : _connection(connection) {
    _connection.Exec("BEGIN");
}

Transaction::~Transaction() {
    if (!_done) {
        try {
            _connection.Exec("ROLLBACK");
        } catch (const DatabaseError&) {
            // The connection is gone; the server rolled back on its own.
        }
    }
}

void Transaction::Commit() {
    _connection.Exec("COMMIT");
    // Set only after COMMIT succeeded, so a throw above still leads to a ROLLBACK.
    _done = true;
}

}  // namespace orbitune::server
