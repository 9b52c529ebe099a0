/*
 * Works out where user data and bundled assets live on a Linux system, from the environment, the
 * password database and the executable's own location. Nothing is created or cached: each call
 * looks again and returns a path that may not exist. Failed lookups fall back to another place
 * instead of throwing.
 */
#include "platform/DataPaths.h"

#include "platform/Log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace orbitune::DataPaths {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppDir = "orbitune";
constexpr const char* kPrefsFile = "prefs.sqlite3";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one look the same to callers.
    return value != nullptr ? value : "";
}

std::string HomeDir() {
    std::string home = Environment("HOME");
    if (!home.empty()) {
        return home;
    }
    // The entry may be null, or its directory missing or empty; each case ends in the empty string
    // that DefaultDataDir tests for.
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] != '\0') {
        return entry->pw_dir;
    }
    return "";
}

}  // namespace

std::string DefaultDataDir() {
    // Relative values are invalid by the XDG rules and are ignored.
    fs::path xdg = Environment("XDG_DATA_HOME");
    // An unset variable gives an empty path, which is not absolute, so it takes the same way out
    // as a relative one.
    if (xdg.is_absolute()) {
        return (xdg / kAppDir).string();
    }
    std::string home = HomeDir();
    if (home.empty()) {
        Log::Warning("No home directory found; keeping user data in the current directory");
        return (fs::path(".") / kAppDir).string();
    }
    return (fs::path(home) / ".local" / "share" / kAppDir).string();
}

std::string DataDir(std::string_view overrideDir) {
    return overrideDir.empty() ? DefaultDataDir() : std::string(overrideDir);
}

std::string PrefsFilePath(std::string_view dataDir) {
    return (fs::path(dataDir) / kPrefsFile).string();
}

std::string BundledAssetsDir() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    // Without the executable's link the current directory stands in for its folder.
    const fs::path dir = error ? fs::current_path(error) : exe.parent_path();
    const fs::path nextToExe = dir / "assets";
    const fs::path installed = dir / ".." / "share" / kAppDir / "assets";
    // The installed place wins only if it exists and the near one does not. From /usr/bin it is
    // /usr/share/orbitune/assets once normalized. The error overloads report a failed check as
    // false.
    if (!fs::is_directory(nextToExe, error) && fs::is_directory(installed, error)) {
        return installed.lexically_normal().string();
    }
    return nextToExe.string();
}

}  // namespace orbitune::DataPaths
