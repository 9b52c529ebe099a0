/*
 * Tells from an SQLite result code whether a database file is damaged, and renames such a file,
 * then its companions, to an unused timestamped name beside it.
 */
#include "platform/io/SqliteFile.h"

#include "platform/Log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>

namespace orbitune::SqliteFile {
namespace {

namespace fs = std::filesystem;

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

bool IsDamage(int code) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB, 267, gives 11,
    // SQLITE_CORRUPT.
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool MoveAside(const std::string& path, const std::string& label, std::string& aside,
               std::string& error) {
    std::string base = path + "." + label + "-" + Timestamp();
    aside = base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken; rename would
    // replace it.
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = fmt::format("{}-{}", base, n);
    }
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string companion = path + suffix;
        if (!fs::exists(fs::symlink_status(companion, ec))) {
            continue;
        }
        // Keeping the suffix after the new name lets SQLite still pair the files. The database has
        // already moved, so a failure here is only logged.
        fs::rename(companion, aside + suffix, ec);
        if (ec) {
            Log::Warning(fmt::format("Could not move {} aside ({})", companion, ec.message()));
        }
    }
    return true;
}

}  // namespace orbitune::SqliteFile
