#pragma once

#include <string>

namespace orbitune::SqliteFile {

// True when an SQLite result code says the file is not a database or is damaged.
bool IsDamage(int code);

// Renames a broken database file (and its -wal and -shm companions) to
// "<path>.<label>-YYYYMMDD-HHMMSS" (with -2, -3, ... on a clash): it is kept for
// inspection, never deleted. Sets `aside` to the new name, or `error` on failure.
bool MoveAside(const std::string& path, const std::string& label, std::string& aside,
               std::string& error);

}  // namespace orbitune::SqliteFile
