/*
 * Drives the real editor program from outside, through a generated shell script that runs under a
 * virtual X server. The script starts the editor, waits for its window and for lines in its log,
 * then clicks and types with xdotool at places read from the controls file the editor writes.
 * Afterwards the test reads the script's exit status, the log and the saved level. The order
 * matters: the level must be loaded before the first click, and the save must be logged before the
 * editor is killed.
 */
#include "data/LevelAsset.h"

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

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A file that cannot be opened gives an empty string, so a missing log still leaves a readable
// failure message.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The editor in a real window on an X server of its own: the panel is drawn over the game,
// real clicks and typing reach its controls (found where the editor says it drew them), and
// a mass edit made through them is in the level it saves.
TEST(EditorWindowTest, RealClicksOnThePanelMassEditAndSaveTheLevel) {
    // One missing tool skips the whole test, as GTEST_SKIP returns from the test body.
    for (const char* tool : {"xvfb-run", "xdotool", "import", "python3"}) {
        if (!OnPath(tool)) {
            GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        }
    }
    const fs::path dir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "editor-window-test";
    // A level saved by an earlier run would otherwise be loaded in place of the bundled one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "editor.log";
    const fs::path controls = dir / "controls.json";
    const fs::path shot = dir / "editor.png";

    std::ofstream script(dir / "steps.sh");
    // Waits are counted in tenths of a second, so 900 tries allow about 90 seconds. A control is
    // stored as left, top, width and height: 100, 40, 80, 20 is clicked at 140 50, relative to the
    // window. Exit codes name the step that failed: 3 no window, 4 no level, 5 not saved, 6 no
    // such control. The final exit 0 is needed because waiting for a killed editor gives a nonzero
    // status.
    script << "set -u\n"
           << "'" << ORBITUNE_EXE << "' --verbose --editor --song 0 --data-dir '"
           << (dir / "data").string() << "' --editor-controls '" << controls.string()
           << "' >/dev/null 2>'" << log.string() << "' &\n"
           << "GAME=$!\n"
           << "wait_for() { for i in $(seq 1 $2); do grep -q \"$1\" '" << log.string()
           << "' && return 0; sleep 0.1; done; return 1; }\n"
           // The centre of a control, from the places the editor wrote.
           << "at() { python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))[sys.argv[2]]; "
              "print(int(r[0]+r[2]/2), int(r[1]+r[3]/2))' '"
           << controls.string() << "' \"$1\"; }\n"
           << "click() { P=$(at \"$1\") || { echo \"no control $1\"; kill $GAME; exit 6; }; "
              "xdotool mousemove --window $WIN $P click 1; sleep 0.4; }\n"
           << "WIN=\n"
           << "for i in $(seq 1 100); do WIN=$(xdotool search --name '^Orbitune level editor$' "
              "| head -1); [ -n \"$WIN\" ] && break; sleep 0.1; done\n"
           << "[ -n \"$WIN\" ] || { echo 'no window'; kill $GAME; exit 3; }\n"
           // The level is loaded once the play screen is up.
           << "wait_for 'Current Color Value is' 900 || { echo 'no level'; kill $GAME; exit 4; }\n"
           << "sleep 1\n"
           << "click 'Data string'\n"
           << "xdotool type --delay 60 '90,180,270'\n"
           << "sleep 0.3\n"
           << "click 'Set end by data'\n"
           << "click 'Mass edit rotation'\n"
           << "click 'Save level'\n"
           << "wait_for 'Level saved to' 100 || { echo 'not saved'; kill $GAME; exit 5; }\n"
           << "sleep 0.3\n"
           << "import -window \"$WIN\" '" << shot.string() << "'\n"
           << "kill $GAME; wait $GAME\n"
           << "exit 0\n";
    // Flushes the script to disk before bash reads it.
    script.close();

    // The timeout ends a hung run after 240 seconds, and -a lets xvfb-run pick a free display
    // number.
    const std::string command = "timeout 240 xvfb-run -a -s '-screen 0 1280x1024x24' bash '" +
                                (dir / "steps.sh").string() + "' >'" +
                                (dir / "steps.out").string() + "' 2>&1";
    // This is a wait status and not the bare exit code: on Linux a script that exits with 3 shows
    // up here as 768.
    const int status = std::system(command.c_str());
    const std::string steps = ReadFile(dir / "steps.out");
    const std::string game = ReadFile(log);
    ASSERT_EQ(status, 0) << steps << "\n--- editor log ---\n" << game;
    EXPECT_NE(game.find("Mass Editing Disk Rotation."), std::string::npos) << game;

    LevelReadResult saved = LevelAsset::ReadFile(dir / "data" / "levels" / "glass-horizon.json");
    ASSERT_TRUE(saved) << saved.error;
    // Stops here if the level is too short for the indexes below.
    ASSERT_GT(saved->allDiskData.size(), 3u);
    // The typed values go to the disks in order from the first, and whole degrees like these are
    // exact as floats, so plain equality is enough.
    EXPECT_EQ(saved->allDiskData[0].rotation, 90.0f);
    EXPECT_EQ(saved->allDiskData[1].rotation, 180.0f);
    EXPECT_EQ(saved->allDiskData[2].rotation, 270.0f);
    std::error_code error;
    EXPECT_GT(fs::file_size(shot, error), 10000u) << steps;
}

}  // namespace
}  // namespace orbitune
