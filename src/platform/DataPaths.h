#pragma once

#include <string>
#include <string_view>

// Where the game keeps the user's data on this device.
namespace orbitune::DataPaths {

// The per-user data directory after the XDG base-directory rules: $XDG_DATA_HOME/orbitune
// when that is an absolute path, else $HOME/.local/share/orbitune (the home directory from
// the password database when $HOME is unset). Not created here.
std::string DefaultDataDir();

// The override when it is not empty, else DefaultDataDir().
std::string DataDir(std::string_view overrideDir = "");

// The game's bundled assets: "assets" next to the executable (the build tree links it
// there), else "../share/orbitune/assets" from it (an install prefix). The first of them
// when neither exists, so the error names a path the player can check.
std::string BundledAssetsDir();

// "<dataDir>/prefs.sqlite3": the preferences store file.
std::string PrefsFilePath(std::string_view dataDir);

}  // namespace orbitune::DataPaths
