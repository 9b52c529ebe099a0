/*
 * Brings a database's schema up to date from SQL scripts compiled into the program.
 * ApplyMigrations runs the given list in order and records each version in schema_migrations. A
 * script and its record share one transaction, so a failed step leaves no row and is tried again
 * by the next run.
 */
#include "Migrations.h"

namespace orbitune::server {

namespace {

// Any number, the same in every server: the key of the advisory lock migrations take.
constexpr long long kMigrationLock = 0x4f5452504d494752;

}  // namespace

const std::vector<Migration>& BundledMigrations() {
    static const std::vector<Migration> migrations = {
#include "ServerMigrations.inc"
    };
    return migrations;
}

std::vector<int> ApplyMigrations(DatabaseConnection& connection,
                                 const std::vector<Migration>& migrations) {
    connection.Exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, "
        "name text NOT NULL, applied_at timestamptz NOT NULL DEFAULT now())");
    std::vector<int> applied;
    for (const Migration& migration : migrations) {
        Transaction transaction(connection);
        // Taken before the version is looked up: a second server waits here until the first one's
        // transaction ends, then finds the row and skips the script.
        connection.Exec("SELECT pg_advisory_xact_lock($1)", {kMigrationLock});
        SqlRows done = connection.Exec("SELECT 1 FROM schema_migrations WHERE version = $1",
                                       {migration.version});
        if (done.Count() > 0) {
            continue;
        }
        connection.ExecScript(migration.sql);
        connection.Exec("INSERT INTO schema_migrations (version, name) VALUES ($1, $2)",
                        {migration.version, migration.name});
        transaction.Commit();
        applied.push_back(migration.version);
    }
    return applied;
}

}  // namespace orbitune::server
