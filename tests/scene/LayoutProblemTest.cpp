/*
 * Checks what a player is told when the screens cannot be built from the layout file. Each broken
 * layout is tried twice: inside the test process, where the scene's own message is read, and
 * through the real executable, where output and exit status are. A case row holds the edit to make
 * and the words expected back, and BrokenAssets turns it into an assets folder that must exist
 * before the game reads its settings or scene from it. The wrapping of the message is also tested
 * by itself.
 */
#include "app/PlatformServices.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "scene/GameScene.h"
#include "scene/LayoutProblemScreen.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orbitune::testing {
namespace {

namespace fs = std::filesystem;

// A layout file the game cannot build its screens from, and what is said about it.
struct BrokenLayout {
    // Also the test name's suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    // The bundled layout with `from` replaced by `to`; no file at all when both are null.
    const char* from;
    const char* to;
    const char* told;
};

const BrokenLayout Cases[] = {
    {"cut", "\"sprites\"", "\"sprites\": ", "not valid JSON"},
    {"missing", nullptr, nullptr, "cannot read the layout file"},
    {"component", "\"type\": \"SongsShop\"", "\"type\": \"SongsShoppe\"", "SongsShoppe"},
    {"screen", "\"panelType\": \"PlayScreen\"", "\"panelType\": \"GamePlayScreen\"",
     "must be carried by exactly one panel"},
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bundled assets with the broken layout: every other entry links to the real one.
fs::path BrokenAssets(const BrokenLayout& broken, const fs::path& dir) {
    const fs::path bundled = fs::path(ORBITUNE_SOURCE_DIR) / "assets";
    const fs::path assets = dir / "assets";
    // Clears what an interrupted run left behind. The links are removed, not followed, so the
    // bundled assets stay untouched.
    fs::remove_all(dir);
    fs::create_directories(assets / "ui");
    for (const auto& entry : fs::directory_iterator(bundled)) {
        // "ui" is a real folder here: through a link, the broken layout would be written over the
        // bundled one.
        if (entry.path().filename() != "ui") {
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
        }
    }
    if (broken.from != nullptr) {
        std::string layout = ReadText(bundled / "ui" / "layout.json");
        const size_t at = layout.find(broken.from);
        // Names the text a case no longer finds in the bundled layout; replace() then throws
        // std::out_of_range, which fails the test. Only the first match is changed.
        EXPECT_NE(at, std::string::npos) << broken.from;
        layout.replace(at, std::string(broken.from).size(), broken.to);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the game opens it.
        std::ofstream(assets / "ui" / "layout.json", std::ios::binary) << layout;
    }
    return assets;
}

class LayoutProblem : public ::testing::TestWithParam<BrokenLayout> {
  protected:
    fs::path Dir() const {
        // One folder per test and case: ctest runs them at the same time.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test->name();
        // The name of a parameterised test ends in "/cut" or the like; as "-cut" it stays one
        // folder instead of two nested ones.
        std::replace(name.begin(), name.end(), '/', '-');
        return fs::path(ORBITUNE_TEST_BINARY_DIR) / "layout-problem" / name;
    }
    void TearDown() override { fs::remove_all(Dir()); }
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of BrokenLayout.
void PrintTo(const BrokenLayout& broken, std::ostream* out) {
    *out << broken.label;
}

// The scene: a screen over everything that names the reason and the data folder.
TEST_P(LayoutProblem, TheSceneShowsTheReasonAndTheDataFolder) {
    const BrokenLayout& broken = GetParam();
    const fs::path assets = BrokenAssets(broken, Dir());
    const fs::path dataDir = Dir() / "data";
    Settings settings;
    settings.SetAssetsDir(assets.string());
    settings.LoadFile((assets / "settings.json").string());
    Engine engine;
    PlatformServices services(engine, settings, PlatformServices::Options{dataDir.string(), false});
    LogCapture log;
    GameScene scene(engine, assets.string());
    scene.playerDataDir = dataDir.string();
    scene.Build();
    EXPECT_FALSE(scene.layout.ok());
    ASSERT_NE(scene.layoutProblem, nullptr);
    EXPECT_TRUE(scene.layoutProblem->gameObject().activeInHierarchy());
    // The text as one line: its breaks may fall anywhere.
    std::string message = scene.layoutProblem->message();
    // A path cut in mid-word is whole again once its breaks are gone. The search resumes at the
    // same position because the erase moved the next character there.
    for (size_t at = message.find('\n'); at != std::string::npos; at = message.find('\n', at)) {
        message.erase(at, 1);
    }
    // A break between words replaced a space, so "one two\nthree" is now "one twothree". Dropping
    // the spaces on both sides makes the reason match wherever it was wrapped.
    std::string wanted = broken.told;
    wanted.erase(std::remove(wanted.begin(), wanted.end(), ' '), wanted.end());
    std::string compact = message;
    compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
    EXPECT_NE(compact.find(wanted), std::string::npos) << message;
    EXPECT_NE(message.find(dataDir.string()), std::string::npos) << message;
    EXPECT_TRUE(log.ContainsPrefix("The game's screens could not be built from "));
    // Reads the message afresh, since the copy above has lost its breaks.
    std::istringstream lines(scene.layoutProblem->message());
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), LayoutProblemScreen::LineCharacters) << line;
    }
    engine.Shutdown();
}

struct CommandOutput {
    std::string text;
    int status = -1;
    double seconds = 0.0;
};

CommandOutput RunGame(const std::string& arguments) {
    const auto start = std::chrono::steady_clock::now();
    // A hung game is ended after 300 seconds with status 124, which fails the status check. Both
    // output streams land in one text.
    const std::string command =
        std::string("timeout 300 ") + ORBITUNE_EXE + " " + arguments + " 2>&1";
    CommandOutput out;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    // A line longer than the buffer arrives in pieces and is joined again by appending.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) {
        out.text += buffer.data();
    }
    const int raw = pipe ? pclose(pipe) : -1;
    // pclose gives a wait status, not an exit code: exit 1 arrives as 256. A failed popen or a
    // death by signal leaves -1.
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

// Headless, nothing can be played: the command says why and ends with status 1 at once
// (not after the splash screen's time limit).
TEST_P(LayoutProblem, HeadlessTheCommandSaysWhyAndEndsWithStatusOne) {
    const BrokenLayout& broken = GetParam();
    const fs::path assets = BrokenAssets(broken, Dir());
    const fs::path dataDir = Dir() / "data";
    for (const char* mode :
         {"--headless", "--headless --autoplay", "--headless --autoplay --runs 2"}) {
        SCOPED_TRACE(mode);
        const CommandOutput out = RunGame(std::string(mode) + " --assets-dir " + assets.string() +
                                          " --data-dir " + dataDir.string());
        EXPECT_EQ(out.status, 1) << out.text;
        EXPECT_LT(out.seconds, 60.0);
        EXPECT_NE(out.text.find("orbitune: the game's screens could not be built from " +
                                (assets / "ui" / "layout.json").string()),
                  std::string::npos)
            << out.text;
        EXPECT_NE(out.text.find(broken.told), std::string::npos) << out.text;
        EXPECT_NE(out.text.find("your data folder: " + dataDir.string()), std::string::npos)
            << out.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutProblem, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<BrokenLayout>& info) {
                             return std::string(info.param.label);
                         });

TEST(LayoutProblemScreenText, WrapsBetweenWordsAndCutsWhatIsLongerThanALine) {
    // "one two" is exactly 7 characters, so a line may fill the whole width.
    EXPECT_EQ(LayoutProblemScreen::Wrapped("one two three", 7), "one two\nthree");
    EXPECT_EQ(LayoutProblemScreen::Wrapped("a\n\nb", 7), "a\n\nb");
    // The 17-character path fits on no line of 6, so it starts a new one and is cut into 6, 6 and
    // 5.
    EXPECT_EQ(LayoutProblemScreen::Wrapped("x /a/very/long/path", 6), "x\n/a/ver\ny/long\n/path");
    EXPECT_EQ(LayoutProblemScreen::Wrapped("", 5), "");
}

}  // namespace
}  // namespace orbitune::testing
