/*
 * Checks where the data directory and the preferences file are placed, depending on the
 * environment and an explicit override. The tests change process-wide variables through a scoped
 * helper that puts the old values back, so they don't affect one another.
 */
#include "platform/DataPaths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace orbitune {
namespace {

// Sets (or unsets) an environment variable for one test and restores it after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = getenv(name)) {
            // Copied into a string, because the buffer getenv returns may change once setenv runs.
            _old = old;
        }
        Apply(value);
    }
    ~ScopedEnv() { Apply(_old); }

  private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            setenv(_name, value->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    // Kept as a bare pointer, so the name must outlive this object; string literals do.
    const char* _name;
    std::optional<std::string> _old;
};

TEST(DataPathsTest, FollowsTheXdgRules) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/orbitune"},
        {std::nullopt, "/home/player/.local/share/orbitune"},
        {"", "/home/player/.local/share/orbitune"},
        {"relative/dir", "/home/player/.local/share/orbitune"},
    };
    ScopedEnv home("HOME", "/home/player");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.xdg.value_or("(unset)"));
        // Created inside the loop, so each case's value is undone before the next one is set.
        // Unset, empty and relative values fall back to the directory under HOME.
        ScopedEnv xdg("XDG_DATA_HOME", each.xdg);
        EXPECT_EQ(DataPaths::DefaultDataDir(), each.expected);
        EXPECT_EQ(DataPaths::DataDir(), each.expected);
    }
}

TEST(DataPathsTest, OverrideWinsAndThePrefsFileLivesInTheDataDir) {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(DataPaths::DataDir("/tmp/custom"), "/tmp/custom");
    EXPECT_EQ(DataPaths::PrefsFilePath(DataPaths::DataDir()), "/data/xdg/orbitune/prefs.sqlite3");
    EXPECT_EQ(DataPaths::PrefsFilePath("/tmp/custom/"), "/tmp/custom/prefs.sqlite3");
}

}  // namespace
}  // namespace orbitune
