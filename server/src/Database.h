#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace orbitune::server {

// A failed statement or a lost connection; `what()` holds PostgreSQL's message.
class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One bound parameter: text, or bytes sent as binary (bytea). Values never enter SQL text.
struct SqlParam {
    std::string value;
    bool binary = false;

    SqlParam(std::string text) : value(std::move(text)) {}
    SqlParam(const char* text) : value(text) {}
    SqlParam(long long number) : value(std::to_string(number)) {}
    SqlParam(int number) : value(std::to_string(number)) {}
    static SqlParam Bytes(std::string bytes) {
        SqlParam param(std::move(bytes));
        param.binary = true;
        return param;
    }
};

// The rows of a statement, every value as text.
class SqlRows {
  public:
    explicit SqlRows(pg_result* result);
    ~SqlRows();
    SqlRows(SqlRows&& other) noexcept;
    SqlRows(const SqlRows&) = delete;
    SqlRows& operator=(const SqlRows&) = delete;
    SqlRows& operator=(SqlRows&&) = delete;

    int Count() const;
    // The number of rows the statement changed (INSERT, UPDATE, DELETE).
    long long Affected() const;
    std::string Text(int row, int column) const;
    long long Number(int row, int column) const;
    bool IsNull(int row, int column) const;

  private:
    pg_result* _result;
};

// One connection to PostgreSQL; statements only with bound parameters.
class DatabaseConnection {
  public:
    explicit DatabaseConnection(const std::string& address);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    SqlRows Exec(const std::string& sql, const std::vector<SqlParam>& params = {});
    // Several statements without parameters (a migration).
    void ExecScript(const std::string& sql);
    bool IsBroken() const;

  private:
    pg_conn* _connection = nullptr;
};

// A fixed set of connections shared by the request threads; a broken one is replaced on
// its next lease.
class DatabasePool {
  public:
    DatabasePool(std::string address, int size);

    class Lease {
      public:
        Lease(DatabasePool& pool, std::unique_ptr<DatabaseConnection> connection)
            : _pool(pool), _connection(std::move(connection)) {}
        ~Lease() { _pool.Return(std::move(_connection)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        DatabaseConnection& operator*() { return *_connection; }
        DatabaseConnection* operator->() { return _connection.get(); }

      private:
        DatabasePool& _pool;
        std::unique_ptr<DatabaseConnection> _connection;
    };

    // Waits up to `wait` for a free connection; throws DatabaseError when none comes or
    // the database cannot be reached.
    Lease Acquire(std::chrono::milliseconds wait = std::chrono::milliseconds(5000));

  private:
    void Return(std::unique_ptr<DatabaseConnection> connection);

    const std::string _address;
    std::mutex _mutex;
    std::condition_variable _returned;
    std::vector<std::unique_ptr<DatabaseConnection>> _idle;
    int _free;
};

// BEGIN now, ROLLBACK unless Commit() is called.
class Transaction {
  public:
    explicit Transaction(DatabaseConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

  private:
    DatabaseConnection& _connection;
    bool _done = false;
};

}  // namespace orbitune::server
