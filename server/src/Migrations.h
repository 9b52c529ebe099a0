#pragma once

#include "Database.h"

#include <string>
#include <vector>

namespace orbitune::server {

// One step of the schema, from server/migrations/NNNN_name.sql.
struct Migration {
    int version;
    std::string name;
    std::string sql;
};

// The migrations built into the server, in order.
const std::vector<Migration>& BundledMigrations();

// Applies the migrations the database lacks, each in its own transaction, under a lock
// so that servers starting together apply each once. Returns the versions applied now.
std::vector<int> ApplyMigrations(DatabaseConnection& connection,
                                 const std::vector<Migration>& migrations);

}  // namespace orbitune::server
