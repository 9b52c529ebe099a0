#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/ui/RectTransform.h"
#include "ui/UiLayoutBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace orbitune {
namespace {

namespace fs = std::filesystem;

// The window the game opens (portrait, in screen pixels).
constexpr int WindowWidth = 540;
constexpr int WindowHeight = 960;

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Where an element of the game's layout lies in the window, in window pixels from the
// top left: the layout file built by the game's own builder on a screen of the window's
// size.
struct WindowPoint {
    int x = 0;
    int y = 0;
};

WindowPoint CentreInWindow(const std::string& path) {
    Engine engine;
    HeadlessDevice device(WindowWidth, WindowHeight, nullptr);
    engine.Provide<Device>(&device);
    UiLayoutBuilder builder(engine.scene());
    UiLayout layout =
        builder.BuildFile(fs::path(ORBITUNE_SOURCE_DIR) / "assets/ui/layout.json", {});
    GameObject* object = layout.Find(path);
    EXPECT_NE(object, nullptr) << path;
    if (!object) {
        return {};
    }
    const glm::vec2 centre = object->GetComponent<RectTransform>()->ViewportRect().center();
    return {static_cast<int>(centre.x * WindowWidth),
            static_cast<int>((1.0f - centre.y) * WindowHeight)};
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The real game in a real window on an X server of its own: the play screen comes up,
// the Play button is clicked where it shows, a drag steers the ball and the run shows.
TEST(WindowTest, TheGameOpensAWindowTakesRealClicksAndStartsARun) {
    for (const char* tool : {"xvfb-run", "xdotool", "import"}) {
        if (!OnPath(tool)) {
            GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        }
    }
    const fs::path dir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "window-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const WindowPoint play = CentreInWindow("PlayScreen/Content/Play_Button");
    const WindowPoint closeOffer =
        CentreInWindow("FreeRewardPopUp/Content/Offer/Card/Close_Button");
    const fs::path log = dir / "game.log";
    const fs::path shot = dir / "window.png";

    // The steps run inside the X server's session; each wait is bounded.
    std::ofstream script(dir / "steps.sh");
    script << "set -u\n"
           << "'" << ORBITUNE_EXE << "' --data-dir '" << (dir / "data").string()
           << "' --online >/dev/null 2>'" << log.string() << "' &\n"
           << "GAME=$!\n"
           << "wait_for() { for i in $(seq 1 $2); do grep -q \"$1\" '" << log.string()
           << "' && return 0; sleep 0.1; done; return 1; }\n"
           << "WIN=\n"
           << "for i in $(seq 1 100); do WIN=$(xdotool search --name '^Orbitune$' | head -1); "
              "[ -n \"$WIN\" ] && break; sleep 0.1; done\n"
           << "[ -n \"$WIN\" ] || { echo 'no window'; kill $GAME; exit 3; }\n"
           // The play screen is up once the song's level is prepared.
           << "wait_for 'Current Color Value is' 900 || { echo 'no play screen'; kill $GAME; "
              "exit 4; }\n"
           // The free-ball offer comes a moment later on a first launch; close it.
           << "sleep 3\n"
           << "xdotool mousemove --window $WIN " << closeOffer.x << " " << closeOffer.y
           << " click 1\n"
           << "sleep 1\n"
           << "for try in 1 2 3; do\n"
           << "  xdotool mousemove --window $WIN " << play.x << " " << play.y << " click 1\n"
           << "  wait_for 'Sending Song Start Event' 80 && break\n"
           << "done\n"
           << "wait_for 'Sending Song Start Event' 1 || { echo 'no run'; kill $GAME; exit 5; }\n"
           // Steer: press, slide right in steps, release.
           << "xdotool mousemove --window $WIN 270 700 mousedown 1\n"
           << "for k in $(seq 1 12); do xdotool mousemove --window $WIN $((270 + k * 12)) 700; "
              "sleep 0.03; done\n"
           << "xdotool mouseup 1\n"
           << "sleep 0.5\n"
           << "import -window \"$WIN\" '" << shot.string() << "'\n"
           << "kill $GAME; wait $GAME\n"
           << "exit 0\n";
    script.close();

    const std::string command = "timeout 240 xvfb-run -a -s '-screen 0 1080x1920x24' bash '" +
                                (dir / "steps.sh").string() + "' >'" +
                                (dir / "steps.out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string steps = ReadFile(dir / "steps.out");
    const std::string game = ReadFile(log);
    ASSERT_EQ(status, 0) << steps << "\n--- game log ---\n" << game;
    EXPECT_NE(game.find("Start Playing."), std::string::npos);
    EXPECT_NE(game.find("Sending Song Start Event with name "), std::string::npos);
    std::error_code error;
    EXPECT_GT(fs::file_size(shot, error), 10000u) << steps;
}

// Leaving the game and coming back: the window loses its focus to the root window and
// gets it back. The app-open ad the game loaded at start (not shown on the cold start)
// comes up on the return, and once closed the next one loads without showing.
TEST(WindowTest, ReturningToTheWindowShowsTheAppOpenAdLoadedAtStart) {
    for (const char* tool : {"xvfb-run", "xdotool"}) {
        if (!OnPath(tool)) {
            GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        }
    }
    const fs::path dir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "window-app-open-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "game.log";
    std::ofstream script(dir / "steps.sh");
    script << "set -u\n"
           << "'" << ORBITUNE_EXE << "' --data-dir '" << (dir / "data").string()
           << "' --online --set ads.loadDelaySeconds=0.2 >/dev/null 2>'" << log.string() << "' &\n"
           << "GAME=$!\n"
           << "wait_for() { for i in $(seq 1 $2); do grep -q \"$1\" '" << log.string()
           << "' && return 0; sleep 0.1; done; return 1; }\n"
           << "WIN=\n"
           << "for i in $(seq 1 100); do WIN=$(xdotool search --name '^Orbitune$' | head -1); "
              "[ -n \"$WIN\" ] && break; sleep 0.1; done\n"
           << "[ -n \"$WIN\" ] || { echo 'no window'; kill $GAME; exit 3; }\n"
           << "ROOT=$(xdotool search --maxdepth 0 --name '' | head -1)\n"
           << "xdotool windowfocus --sync $WIN\n"
           << "wait_for 'Current Color Value is' 900 || { echo 'no play screen'; kill $GAME; "
              "exit 4; }\n"
           // The first app-open ad loads a moment after the network is up.
           << "sleep 3\n"
           << "xdotool windowfocus --sync $ROOT\n"
           << "wait_for 'App State is Background' 100 || { echo 'no background'; kill $GAME; "
              "exit 5; }\n"
           << "xdotool windowfocus --sync $WIN\n"
           << "wait_for 'App-open ad opened.' 100 || { echo 'no app-open ad'; kill $GAME; "
              "exit 6; }\n"
           << "kill $GAME; wait $GAME\n"
           << "exit 0\n";
    script.close();
    const std::string command = "timeout 240 xvfb-run -a -s '-screen 0 1080x1920x24' bash '" +
                                (dir / "steps.sh").string() + "' >'" +
                                (dir / "steps.out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string game = ReadFile(log);
    ASSERT_EQ(status, 0) << ReadFile(dir / "steps.out") << "\n--- game log ---\n" << game;
    const size_t background = game.find("App State is Background");
    const size_t foreground = game.find("App State is Foreground");
    const size_t opened = game.find("App-open ad opened.");
    EXPECT_LT(game.find("Initialization complete."), background);
    EXPECT_LT(background, foreground);
    EXPECT_LT(foreground, opened) << "no app-open ad on the cold start";
}

}  // namespace
}  // namespace orbitune
