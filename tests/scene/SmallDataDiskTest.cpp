#include "platform/io/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file system of 1 MB of its own (needs root, as in CI); unmounted at the end.
class OneMegabyteDisk {
  public:
    explicit OneMegabyteDisk(const fs::path& at) : _at(at) {
        fs::create_directories(at);
        _mounted = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~OneMegabyteDisk() {
        if (_mounted) {
            umount2(_at.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return _mounted; }

  private:
    fs::path _at;
    bool _mounted = false;
};

// 150 runs from launch on a data folder of 1 MB: every diamond the game printed is stored.
// The store's logs are checkpointed and cut back, so they never fill the disk.
TEST(SmallDataDisk, A150RunSessionOnOneMegabyteKeepsEveryDiamond) {
#if defined(__SANITIZE_THREAD__)
    // 150 launches of the ThreadSanitizer game outlast the test's time limit; the store
    // thread's own tests run under it, and this one runs in every other build.
    GTEST_SKIP() << "too slow under ThreadSanitizer";
#endif
    const fs::path at = fs::path(ORBITUNE_TEST_BINARY_DIR) / "small-data-disk";
    OneMegabyteDisk disk(at);
    if (!disk.mounted()) {
        GTEST_SKIP() << "a 1 MB tmpfs cannot be mounted here (it needs root)";
    }
    const fs::path dataDir = at / "data";
    const std::string command = std::string("timeout 1700 ") + ORBITUNE_EXE +
                                " --headless --autoplay --runs 150 --data-dir " + dataDir.string() +
                                " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    std::string last;
    int summaries = 0;
    std::string unsaved;
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) {
        const std::string line = buffer.data();
        if (line.rfind("summary: ", 0) == 0) {
            last = line;
            ++summaries;
        } else if (line.find("could not be saved") != std::string::npos && unsaved.empty()) {
            unsaved = line;
        }
    }
    const int raw = pipe ? pclose(pipe) : -1;
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << last;
    EXPECT_EQ(summaries, 150) << last;
    std::smatch diamonds;
    ASSERT_TRUE(std::regex_search(last, diamonds, std::regex(R"( diamonds=(\d+) )"))) << last;
    orbitune::PlayerPrefs stored((dataDir / "prefs.sqlite3").string());
    EXPECT_EQ(stored.GetInt("Diamond"), std::stoi(diamonds[1])) << last;
    EXPECT_EQ(stored.GetInt("Reward"), 151);
    EXPECT_EQ(unsaved, "");
    stored.Close();
    fs::remove_all(dataDir);
}

}  // namespace
