#include "data/PrefKeys.h"
#include "gameplay/BallSkins.h"
#include "platform/AudioClip.h"
#include "platform/DataPaths.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Texture.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/media/AudioDecoder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/Mp3TestEncoder.h"
#include "ui/UiLayoutBuilder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace orbitune {
namespace {

namespace fs = std::filesystem;

// The window the game opens (portrait, in screen pixels).
constexpr int WindowWidth = 540;
constexpr int WindowHeight = 960;

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The first of `tools` that is not installed, or empty when all are.
std::string MissingTool(std::initializer_list<const char*> tools) {
    for (const char* tool : tools) {
        if (!OnPath(tool)) {
            return tool;
        }
    }
    return {};
}

// An empty folder of the test's own under the build folder.
fs::path FreshTestDir(const std::string& name) {
    const fs::path dir = fs::path(ORBITUNE_TEST_BINARY_DIR) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Where an element of the game's layout lies in the window, in window pixels from the
// top left: the layout file built by the game's own builder on a screen of the window's
// size.
struct WindowPoint {
    int x = 0;
    int y = 0;
};

// `offset` moves the point from the element's centre, in canvas units (y up); the window
// may be of another size than the game's own (full screen).
WindowPoint CentreInWindow(const std::string& path, glm::vec2 offset = glm::vec2(0.0f),
                           int width = WindowWidth, int height = WindowHeight) {
    Engine engine;
    HeadlessDevice device(width, height, nullptr);
    engine.Provide<Device>(&device);
    UiLayoutBuilder builder(engine.scene());
    UiLayout layout =
        builder.BuildFile(fs::path(ORBITUNE_SOURCE_DIR) / "assets/ui/layout.json", {});
    GameObject* object = layout.Find(path);
    EXPECT_NE(object, nullptr) << path;
    if (!object) {
        return {};
    }
    const RectTransform* rect = object->GetComponent<RectTransform>();
    const glm::vec2 centre = rect->ViewportRect().center();
    const glm::vec2 perUnit = rect->canvas()->CanvasToViewport({1.0f, 1.0f}) -
                              rect->canvas()->CanvasToViewport({0.0f, 0.0f});
    const glm::vec2 point = centre + offset * perUnit;
    return {static_cast<int>(point.x * width), static_cast<int>((1.0f - point.y) * height)};
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Stored values a launch starts with, written to the data folder's store before the game
// opens it. FinishCount 1 keeps the free-ball offer of a first launch away.
void SeedStore(const fs::path& dataDir, const std::vector<std::pair<std::string, int>>& values) {
    PlayerPrefs prefs(DataPaths::PrefsFilePath(dataDir.string()));
    for (const auto& [key, value] : values) {
        prefs.SetInt(key, value);
    }
    prefs.Close();
}

// Shell functions for the steps of a window script. Every wait polls the window's real
// state (the game's log, the X server's geometry, the picture) up to a generous bound; a
// busy machine makes it slower, never wrong.
std::string ScriptHelpers() {
    std::string helpers = R"SH(set -u
# Every bound below is seconds of real time, generous for a loaded machine: a wait ends as
# soon as what it waits for shows, so an idle machine never pays for the bound.
now_ms() { local t=${EPOCHREALTIME//[!0-9]/}; echo $((t / 1000)); }
# deadline SECONDS: sets END, the moment a wait starting now gives up.
deadline() { END=$(( $(now_ms) + $1 * 1000 )); }
before_end() { [ "$(now_ms)" -lt "$END" ]; }
# launch LOG ARGS...: start the game, set GAME and WIN (its window). A game that shows no
# window leaves its threads' stacks in LOG.stacks. One that is still running without a
# single log line has hung before its first step: that is kept and told, and the launch is
# made once more, so the rest of the test still runs.
launch() {
  LOG=$1; shift
  for attempt in 1 2; do
    start_game "$@"
    deadline 120
    while :; do
      WIN=$(xdotool search --name '^Orbitune$' 2>/dev/null | head -1)
      [ -n "$WIN" ] && return 0
      kill -0 $GAME 2>/dev/null || break
      before_end || break
      sleep 0.1
    done
    echo "no window (attempt $attempt; $(wc -l <"$LOG") log lines)"
    if kill -0 $GAME 2>/dev/null && command -v gdb >/dev/null; then
      gdb -p $GAME -batch -ex 'thread apply all bt 20' >"$LOG.stacks.$attempt" 2>&1
      echo "its threads' stacks: $LOG.stacks.$attempt"
    fi
    hung=no
    kill -0 $GAME 2>/dev/null && [ ! -s "$LOG" ] && hung=yes
    kill -9 $GAME 2>/dev/null; wait $GAME 2>/dev/null
    [ $hung = yes ] || return 1
    cp "$LOG" "$LOG.hung.$attempt"
  done
  return 1
}
start_game() {
  ')SH";
    helpers.append(ORBITUNE_EXE);
    // Every log line on the console: the steps wait for the game's own.
    helpers.append(R"SH(' --verbose "$@" >/dev/null 2>"$LOG" &
  GAME=$!
  WIN=
}
stop() { kill $GAME 2>/dev/null; wait $GAME 2>/dev/null; }
# has_lines TEXT N: the log holds TEXT N times.
has_lines() { [ "$(grep -c "$1" "$LOG")" -ge "$2" ]; }
# wait_lines TEXT N SECONDS: until the log holds TEXT N times.
wait_lines() {
  deadline $3
  until has_lines "$1" "$2"; do
    before_end || { echo "waited $3 s in vain for $2 x '$1'"; return 1; }
    sleep 0.1
  done
}
# click_until TEXT SECONDS X Y: clicks at X Y until the log holds TEXT; a click lost to a
# busy start is clicked again every few seconds.
click_until() {
  local text=$1 limit=$2 x=$3 y=$4 next=0
  deadline $limit
  until has_lines "$text" 1; do
    before_end || { echo "clicked $limit s in vain for '$text'"; return 1; }
    if [ "$(now_ms)" -ge $next ]; then
      xdotool mousemove --window $WIN $x $y click 1
      next=$(( $(now_ms) + 4000 ))
    fi
    sleep 0.1
  done
}
# size_is W H: the X server's size of the window.
size_is() { xdotool getwindowgeometry $WIN 2>/dev/null | grep -q "Geometry: $1x$2\$"; }
# colour_at FILE X Y R G B: the pixel is near that colour.
colour_at() {
  set -- "$1" "$2" "$3" "$4" "$5" "$6" $(convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info: 2>/dev/null)
  [ $# -eq 9 ] || return 1
  d=$(( (${7} - $4) * (${7} - $4) + (${8} - $5) * (${8} - $5) + (${9} - $6) * (${9} - $6) ))
  [ $d -lt 3600 ]
}
not_colour_at() { ! colour_at "$@"; }
# until_shown SECONDS FILE CHECK...: screenshots of the window until CHECK (a command that
# reads FILE) holds; the last one stays in FILE.
until_shown() {
  local limit=$1 file=$2; shift 2
  deadline $limit
  until import -window "$WIN" "$file" 2>/dev/null && "$@"; do
    before_end || { echo "the picture never showed in $limit s: $*"; return 1; }
    sleep 0.1
  done
}
# click_off SECONDS FILE X Y R G B: clicks at X Y while the window shows that colour there
# (a button), until it no longer does; a click the game was not ready for is made again.
click_off() {
  local limit=$1 file=$2 x=$3 y=$4 next=0; shift 2
  deadline $limit
  until import -window "$WIN" "$file" 2>/dev/null && not_colour_at "$file" "$@"; do
    before_end || { echo "clicked $limit s in vain: $*"; return 1; }
    if [ "$(now_ms)" -ge $next ]; then
      xdotool mousemove --window $WIN $x $y click 1
      next=$(( $(now_ms) + 2000 ))
    fi
    sleep 0.1
  done
}
# until_true SECONDS CHECK...
until_true() {
  local limit=$1; shift
  deadline $limit
  until "$@"; do
    before_end || { echo "never true in $limit s: $*"; return 1; }
    sleep 0.1
  done
}
)SH");
    return helpers;
}

// Runs a script on an X server of its own at a portrait phone's screen size, without a
// window manager. Returns the script's exit status; its output goes to steps.out.
int RunInXServer(const fs::path& dir, const std::string& steps) {
    std::ofstream script(dir / "steps.sh");
    script << ScriptHelpers() << steps;
    script.close();
    const std::string command = "timeout 540 xvfb-run -a -s '-screen 0 1080x1920x24' bash '" +
                                (dir / "steps.sh").string() + "' >'" +
                                (dir / "steps.out").string() + "' 2>&1";
    return std::system(command.c_str());
}

std::shared_ptr<Texture> ReadPicture(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::string error;
    return bytes.empty() ? nullptr : Texture::Decode(bytes, file.string(), error);
}

// Where the ball shows in the window during a run (the camera does not move): a square
// around it, in window pixels.
constexpr int BallLeft = 210;
constexpr int BallTop = 637;
constexpr int BallSize = 120;

// The colours of a picture's pixels in a square, as a list.
std::vector<std::array<int, 3>> Region(const Texture& picture, int left, int top, int size) {
    std::vector<std::array<int, 3>> pixels;
    for (int y = top; y < top + size; ++y) {
        for (int x = left; x < left + size; ++x) {
            const size_t i = (static_cast<size_t>(y) * picture.Width() + x) * 4;
            const auto& rgba = picture.Pixels();
            pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
        }
    }
    return pixels;
}

// Pixels of two regions that differ clearly.
int Differing(const std::vector<std::array<int, 3>>& a, const std::vector<std::array<int, 3>>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d =
            std::abs(a[i][0] - b[i][0]) + std::abs(a[i][1] - b[i][1]) + std::abs(a[i][2] - b[i][2]);
        count += d > 60 ? 1 : 0;
    }
    return count;
}

// Distinct colours, coarsely: a blank or one-colour picture has one or two.
int Colours(const Texture& picture) {
    std::vector<bool> seen(512, false);
    int count = 0;
    const auto& rgba = picture.Pixels();
    for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 7) {
        const int key = (rgba[i] >> 5) << 6 | (rgba[i + 1] >> 5) << 3 | (rgba[i + 2] >> 5);
        if (!seen[static_cast<size_t>(key)]) {
            seen[static_cast<size_t>(key)] = true;
            ++count;
        }
    }
    return count;
}

// The real game in a real window on an X server of its own: the play screen comes up,
// the Play button is clicked where it shows, a drag steers the ball and the run shows.
TEST(WindowTest, TheGameOpensAWindowTakesRealClicksAndStartsARun) {
    if (const std::string tool = MissingTool({"xvfb-run", "xdotool", "import", "convert"});
        !tool.empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    const fs::path dir = FreshTestDir("window-test");
    const WindowPoint play = CentreInWindow("PlayScreen/Content/Play_Button");
    const WindowPoint closeOffer =
        CentreInWindow("FreeRewardPopUp/Content/Offer/Card/Close_Button");
    const fs::path log = dir / "game.log";
    const fs::path shot = dir / "window.png";
    const std::string offer = (dir / "offer.png").string();

    std::ostringstream script;
    script << "launch '" << log.string() << "' --data-dir '" << (dir / "data").string()
           << "' --online || exit 3\n"
           // The play screen is up once the song's level is prepared.
           << "wait_lines 'Current Color Value is' 1 240 || { stop; exit 4; }\n"
           // The free-ball offer comes a moment later on a first launch: once its close
           // button shows, close it.
           << "until_shown 120 '" << offer << "' colour_at '" << offer << "' " << closeOffer.x
           << " " << closeOffer.y << " 255 255 255 || { stop; exit 6; }\n"
           << "click_off 60 '" << offer << "' " << closeOffer.x << " " << closeOffer.y
           << " 255 255 255 || { stop; exit 7; }\n"
           << "click_until 'Sending Song Start Event' 120 " << play.x << " " << play.y
           << " || { stop; exit 5; }\n"
           // Steer: press, slide right in steps as a finger does, release.
           << "xdotool mousemove --window $WIN 270 700 mousedown 1\n"
           << "for k in $(seq 1 12); do xdotool mousemove --window $WIN $((270 + k * 12)) 700; "
              "sleep 0.03; done\n"
           << "xdotool mouseup 1\n"
           << "sleep 0.5\n"
           << "import -window \"$WIN\" '" << shot.string() << "'\n"
           << "stop\nexit 0\n";
    const int status = RunInXServer(dir, script.str());
    const std::string steps = ReadFile(dir / "steps.out");
    const std::string game = ReadFile(log);
    ASSERT_EQ(status, 0) << steps << "\n--- game log ---\n" << game;
    EXPECT_NE(game.find("Start Playing."), std::string::npos);
    EXPECT_NE(game.find("Sending Song Start Event with name "), std::string::npos);
    std::error_code error;
    EXPECT_GT(fs::file_size(shot, error), 10000u) << steps;
}

// Leaving the game and coming back. Another window taking the focus is not the game going
// to the background: no app-open ad. The window hidden (as a minimised one is) and shown
// again is: the app-open ad the game loaded at start (not shown on the cold start) comes
// up on the return.
TEST(WindowTest, OnlyAWindowHiddenAndShownAgainShowsTheAppOpenAdLoadedAtStart) {
    if (const std::string tool = MissingTool({"xvfb-run", "xdotool"}); !tool.empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    const fs::path dir = FreshTestDir("window-app-open-test");
    const fs::path log = dir / "game.log";
    std::ostringstream steps;
    steps << "launch '" << log.string() << "' --data-dir '" << (dir / "data").string()
          << "' --online --set ads.loadDelaySeconds=0.2 || exit 3\n"
          << "ROOT=$(xdotool search --maxdepth 0 --name '' | head -1)\n"
          << "xdotool windowfocus --sync $WIN\n"
          << "wait_lines 'Current Color Value is' 1 240 || { stop; exit 4; }\n"
          // The first app-open ad loads a moment after the network is up.
          << "wait_lines 'Initialization complete.' 1 60 || { stop; exit 4; }\n"
          << "sleep 3\n"
          << "xdotool windowfocus --sync $ROOT\n"
          << "sleep 1\n"
          << "xdotool windowfocus --sync $WIN\n"
          << "sleep 2\n"
          << "has_lines 'App State is' 1 && { echo 'a lost focus counted as the background'; "
             "stop; exit 5; }\n"
          << "xdotool windowunmap --sync $WIN\n"
          << "wait_lines 'App State is Background' 1 60 || { stop; exit 6; }\n"
          << "xdotool windowmap --sync $WIN\n"
          << "xdotool windowfocus --sync $WIN\n"
          << "wait_lines 'App-open ad opened.' 1 60 || { stop; exit 7; }\n"
          << "stop\nexit 0\n";
    const int status = RunInXServer(dir, steps.str());
    const std::string game = ReadFile(log);
    ASSERT_EQ(status, 0) << ReadFile(dir / "steps.out") << "\n--- game log ---\n" << game;
    const size_t background = game.find("App State is Background");
    const size_t foreground = game.find("App State is Foreground");
    const size_t opened = game.find("App-open ad opened.");
    EXPECT_LT(game.find("Initialization complete."), background);
    EXPECT_LT(background, foreground);
    EXPECT_LT(foreground, opened) << "no app-open ad on the cold start";
}

// A run in the real window with each ball skin of the shipped skins file equipped, and the
// splash of a song whose download fails: each picture is kept in the test's folder, shows
// something, and the ball looks different with every skin.
TEST(WindowTest, EachBallSkinShowsInARunAndTheSplashSaysADownloadFailed) {
    if (const std::string tool = MissingTool({"xvfb-run", "xdotool", "import", "convert"});
        !tool.empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    const fs::path dir = FreshTestDir("window-skins-test");
    const BallSkins skins =
        BallSkins::Load(std::string(ORBITUNE_SOURCE_DIR) + "/assets/balls/skins.json");
    ASSERT_GE(skins.skins.size(), 2u);
    const WindowPoint play = CentreInWindow("PlayScreen/Content/Play_Button");
    const WindowPoint heart = CentreInWindow("GamePlayScreen/Content/Health/Icon");
    // Left of the caption, inside the button.
    const WindowPoint retry =
        CentreInWindow("SplashScreen/Content/LoadFailed/Retry_Button", {-185.0f, 0.0f});

    std::ostringstream steps;
    for (size_t k = 0; k < skins.skins.size(); ++k) {
        const fs::path data = dir / fmt::format("data-{}", k);
        const int ball = static_cast<int>(k);
        SeedStore(data, {{PrefKeys::CurrentBall.name, ball},
                         {PrefKeys::BallOwned(ball), 1},
                         {PrefKeys::FinishCount.name, 1}});
        const std::string shot = (dir / fmt::format("skin-{}.png", k)).string();
        steps << "launch '" << (dir / fmt::format("game-{}.log", k)).string() << "' --data-dir '"
              << data.string() << "' --online || exit 3\n"
              << "wait_lines 'Current Color Value is' 1 240 || { stop; exit 4; }\n"
              // The play screen takes clicks once it is up; a click lost to a busy start is
              // clicked again.
              << "click_until 'Sending Song Start Event' 120 " << play.x << " " << play.y
              << " || { stop; exit 5; }\n"
              // The run is up once its HUD shows: the heart of the health label.
              << "until_shown 60 '" << shot << "' colour_at '" << shot << "' " << heart.x << " "
              << heart.y << " 255 79 154 || { stop; exit 6; }\n"
              << "stop\n";
    }
    // A downloaded song whose server refuses: the splash says so and offers a retry.
    const fs::path failedData = dir / "data-failed";
    SeedStore(failedData, {{PrefKeys::Music.name, 1}, {PrefKeys::FinishCount.name, 1}});
    steps << "launch '" << (dir / "game-failed.log").string() << "' --data-dir '"
          << failedData.string() << "' --online --content-base http://127.0.0.1:9/ || exit 3\n"
          << "wait_lines 'Error in Song loading ' 1 240 || { stop; exit 7; }\n"
          << "until_shown 60 '" << (dir / "download-failed.png").string() << "' colour_at '"
          << (dir / "download-failed.png").string() << "' " << retry.x << " " << retry.y
          << " 63 224 255 || { stop; exit 8; }\n"
          << "stop\nexit 0\n";

    const int status = RunInXServer(dir, steps.str());
    ASSERT_EQ(status, 0) << ReadFile(dir / "steps.out");

    std::vector<std::vector<std::array<int, 3>>> balls;
    for (size_t k = 0; k < skins.skins.size(); ++k) {
        const fs::path file = dir / fmt::format("skin-{}.png", k);
        const std::shared_ptr<Texture> picture = ReadPicture(file);
        ASSERT_NE(picture, nullptr) << file;
        ASSERT_EQ(picture->Width(), WindowWidth);
        ASSERT_EQ(picture->Height(), WindowHeight);
        EXPECT_GT(Colours(*picture), 20) << file << " is blank";
        balls.push_back(Region(*picture, BallLeft, BallTop, BallSize));
    }
    for (size_t a = 0; a < balls.size(); ++a) {
        for (size_t b = a + 1; b < balls.size(); ++b) {
            EXPECT_GT(Differing(balls[a], balls[b]), 400)
                << skins.skins[a].name << " and " << skins.skins[b].name << " look alike";
        }
    }
    const std::shared_ptr<Texture> failed = ReadPicture(dir / "download-failed.png");
    ASSERT_NE(failed, nullptr);
    EXPECT_GT(Colours(*failed), 4) << "the failed splash is blank";
}

// Full screen on an X server without a window manager: F11 and Alt+Enter take the window
// to the screen's size and back, and the interface is laid out for the size the window
// really has each time (a button is where the layout puts it for that size). A launch
// with --fullscreen opens at the screen's size too.
TEST(WindowTest, F11AndAltEnterTakeTheWindowFullScreenAndTheLayoutFollows) {
    if (const std::string tool = MissingTool({"xvfb-run", "xdotool", "import", "convert"});
        !tool.empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    const fs::path dir = FreshTestDir("window-fullscreen-test");
    constexpr int ScreenWidth = 1080;
    constexpr int ScreenHeight = 1920;
    // Points inside the Play button (above its icon) and the skins button (above its icon),
    // laid out for the window and for the screen: one centred, one on the bottom edge.
    auto shown = [&](const std::string& name, int width, int height) {
        const WindowPoint playAt =
            CentreInWindow("PlayScreen/Content/Play_Button", {0.0f, 150.0f}, width, height);
        const WindowPoint skinsAt =
            CentreInWindow("PlayScreen/Content/Skins_Button", {0.0f, 85.0f}, width, height);
        const std::string file = (dir / (name + ".png")).string();
        std::ostringstream text;
        text << "until_true 120 size_is " << width << " " << height << " || { stop; exit 11; }\n"
             << "until_shown 120 '" << file << "' laid_out '" << file << "' " << playAt.x << " "
             << playAt.y << " " << skinsAt.x << " " << skinsAt.y << " || { stop; exit 12; }\n"
             << "[ \"$(identify -format %wx%h '" << file << "')\" = '" << width << "x" << height
             << "' ] || { echo 'the picture is not the window size'; stop; exit 13; }\n";
        return text.str();
    };
    const fs::path windowed = dir / "data-windowed";
    const fs::path full = dir / "data-fullscreen";
    SeedStore(windowed, {{PrefKeys::FinishCount.name, 1}});
    SeedStore(full, {{PrefKeys::FinishCount.name, 1}});
    std::ostringstream steps;
    steps << "laid_out() { colour_at \"$1\" $2 $3 63 224 255 && colour_at \"$1\" $4 $5 255 200 61; "
             "}\n"
          << "launch '" << (dir / "game.log").string() << "' --data-dir '" << windowed.string()
          << "' --online || exit 3\n"
          << "wait_lines 'Current Color Value is' 1 240 || { stop; exit 4; }\n"
          << shown("windowed", WindowWidth, WindowHeight) << "xdotool windowfocus --sync $WIN\n"
          << "xdotool key F11\n"
          << "wait_lines 'Full screen on' 1 120 || { stop; exit 5; }\n"
          << shown("f11-on", ScreenWidth, ScreenHeight) << "xdotool windowfocus --sync $WIN\n"
          << "xdotool key F11\n"
          << "wait_lines 'Full screen off' 1 120 || { stop; exit 6; }\n"
          << shown("f11-off", WindowWidth, WindowHeight) << "xdotool windowfocus --sync $WIN\n"
          << "xdotool key alt+Return\n"
          << "wait_lines 'Full screen on' 2 120 || { stop; exit 7; }\n"
          << shown("alt-enter-on", ScreenWidth, ScreenHeight) << "xdotool windowfocus --sync $WIN\n"
          << "xdotool key alt+Return\n"
          << "wait_lines 'Full screen off' 2 120 || { stop; exit 8; }\n"
          << shown("alt-enter-off", WindowWidth, WindowHeight) << "stop\n"
          << "launch '" << (dir / "game-fullscreen.log").string() << "' --data-dir '"
          << full.string() << "' --online --fullscreen || exit 3\n"
          << "wait_lines 'Current Color Value is' 1 240 || { stop; exit 9; }\n"
          << shown("launched-fullscreen", ScreenWidth, ScreenHeight) << "stop\nexit 0\n";
    const int status = RunInXServer(dir, steps.str());
    ASSERT_EQ(status, 0) << ReadFile(dir / "steps.out") << "\n--- game log ---\n"
                         << ReadFile(dir / "game.log") << "\n--- full-screen launch ---\n"
                         << ReadFile(dir / "game-fullscreen.log");
}

// A player's song of `seconds` cut from a bundled one (its beats make a level of a few
// dozen disks), written as an MP3 file.
fs::path ShortSong(const fs::path& dir, double from, double seconds) {
    const DecodeResult decoded = AudioDecoder::LoadMp3File(std::string(ORBITUNE_SOURCE_DIR) +
                                                           "/assets/content/songs/ring-runner.mp3");
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    if (!decoded.ok()) {
        return {};
    }
    const std::span<const std::int16_t> pcm = decoded.clip->data();
    const auto first = static_cast<size_t>(from * 44100) * 2;
    const size_t count = std::min(static_cast<size_t>(seconds * 44100) * 2, pcm.size() - first);
    const std::vector<std::int16_t> part(pcm.begin() + static_cast<std::ptrdiff_t>(first),
                                         pcm.begin() + static_cast<std::ptrdiff_t>(first + count));
    const std::vector<std::uint8_t> mp3 = test::EncodeMp3(part);
    const fs::path file = dir / "short-song.mp3";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    return file;
}

// What the bot's summary line said.
struct WatchedRun {
    std::string summary;
    std::string result;
    int hits = -1;
    int misses = -1;
    int obstacles = -1;
    long long frames = -1;
};

// The bot watched in the real window with a short player's song, from launch (its window,
// the free-ball offer closed, Play pressed) to the end of the level; `duringRun` is run by
// the script once the run shows. Fails the test when the game did not exit cleanly.
WatchedRun WatchShortSong(const fs::path& dir, const std::string& duringRun) {
    const fs::path song = ShortSong(dir, 30.0, 24.0);
    EXPECT_FALSE(song.empty());
    const fs::path out = dir / "game.out";
    const WindowPoint heart = CentreInWindow("GamePlayScreen/Content/Health/Icon");
    const std::string shot = (dir / "run.png").string();
    std::ostringstream steps;
    steps << "'" << ORBITUNE_EXE << "' --autoplay --watch --song-file '" << song.string()
          << "' --data-dir '" << (dir / "data").string() << "' >'" << out.string() << "' 2>'"
          << (dir / "game.log").string() << "' &\n"
          << "GAME=$!\n"
          // The bot plays in a window of the game's own, not off-screen.
          << "WIN=\n"
          << "deadline 240\n"
          << "while before_end; do\n"
          << "  WIN=$(xdotool search --name '^Orbitune$' 2>/dev/null | head -1)\n"
          << "  [ -n \"$WIN\" ] && break\n"
          << "  kill -0 $GAME 2>/dev/null || break\n"
          << "  sleep 0.1\n"
          << "done\n"
          << "[ -n \"$WIN\" ] || { echo 'no window'; stop; exit 3; }\n"
          << "xdotool getwindowgeometry $WIN\n"
          // The run is up once its HUD shows: the heart of the health label.
          << "until_shown 240 '" << shot << "' colour_at '" << shot << "' " << heart.x << " "
          << heart.y << " 255 79 154 || { stop; exit 4; }\n"
          << duringRun << "wait $GAME\n"
          << "echo \"exit status $?\"\n";
    const int status = RunInXServer(dir, steps.str());
    const std::string shown = ReadFile(dir / "steps.out");
    WatchedRun run;
    run.summary = ReadFile(out);
    EXPECT_EQ(status, 0) << shown << "\n--- game ---\n"
                         << run.summary << ReadFile(dir / "game.log");
    EXPECT_NE(shown.find("Geometry: 540x960"), std::string::npos) << shown;
    EXPECT_NE(shown.find("exit status 0"), std::string::npos) << shown << run.summary;
    std::smatch found;
    if (std::regex_search(
            run.summary, found,
            std::regex(R"(summary: song=\d+ result=(\w+) score=\d+ hits=(\d+) misses=(\d+) )"
                       R"(obstacles=(\d+) health=\d+ diamonds=\d+ frames=(\d+) wall_ms=\d+)"))) {
        run.result = found[1];
        run.hits = std::stoi(found[2]);
        run.misses = std::stoi(found[3]);
        run.obstacles = std::stoi(found[4]);
        run.frames = std::stoll(found[5]);
    }
    return run;
}

// Steering with touches pushed into the window's event queue, the bot finishes the level
// without a miss, and says so in the headless summary's words.
TEST(WindowTest, TheWatchedBotPlaysALevelFromLaunchToItsFinishInTheWindow) {
    if (const std::string tool = MissingTool({"xvfb-run", "xdotool", "import", "convert"});
        !tool.empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    const WatchedRun run = WatchShortSong(FreshTestDir("window-watch-test"), "");
    EXPECT_EQ(run.result, "finished") << run.summary;
    EXPECT_EQ(run.misses, 0) << run.summary;
    EXPECT_EQ(run.obstacles, 0) << run.summary;
    EXPECT_GE(run.hits, 10) << run.summary;
    EXPECT_GT(run.frames, 0) << run.summary;
}

// The watcher leaves the window mid-run and comes back: the run pauses, and on the return
// the bot closes any app-open ad that comes up, resumes through the pause panel's button
// and plays on to the finish.
TEST(WindowTest, TheWatchedBotResumesARunPausedByLeavingTheWindow) {
    if (const std::string tool = MissingTool({"xvfb-run", "xdotool", "import", "convert"});
        !tool.empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    const fs::path dir = FreshTestDir("window-watch-leave-test");
    const WindowPoint resume =
        CentreInWindow("PausePopUp/Content/PausedGroup/Resume_Button", {0.0f, 130.0f});
    const std::string paused = (dir / "paused.png").string();
    std::ostringstream leave;
    leave << "ROOT=$(xdotool search --maxdepth 0 --name '' | head -1)\n"
          << "xdotool windowfocus --sync $WIN\n"
          << "sleep 2\n"
          << "xdotool windowfocus --sync $ROOT\n"
          << "until_shown 60 '" << paused << "' colour_at '" << paused << "' " << resume.x << " "
          << resume.y << " 63 224 255 || { stop; exit 5; }\n"
          << "xdotool windowfocus --sync $WIN\n";
    const WatchedRun run = WatchShortSong(dir, leave.str());
    EXPECT_EQ(run.result, "finished") << run.summary;
    EXPECT_EQ(run.misses, 0) << run.summary;
}

// From launch to the end of a run and a song bought, with keys alone or a controller
// alone: the watched bot presses every button by walking the focus to it (Return or A),
// closes what comes in its way with the back key, steers with held arrows or the stick,
// and after the finish goes on to the play screen and buys a song in the shop. All the
// window's input is the bot's: no pointer event reaches it.
class WindowHandsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowHandsTest, FromLaunchARunToItsEndAndASongBoughtWithoutThePointer) {
    if (const std::string tool = MissingTool({"xvfb-run", "xdotool"}); !tool.empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    const std::string hands = GetParam();
    const fs::path dir = FreshTestDir("window-hands-" + hands);
    const fs::path song = ShortSong(dir, 30.0, 24.0);
    ASSERT_FALSE(song.empty());
    const fs::path data = dir / "data";
    SeedStore(data, {{PrefKeys::Diamond.name, 300}, {PrefKeys::FinishCount.name, 1}});
    const fs::path out = dir / "game.out";
    std::ostringstream steps;
    steps << "'" << ORBITUNE_EXE << "' --autoplay --watch --controls " << hands << " --spend"
          << " --song-file '" << song.string() << "' --data-dir '" << data.string() << "' >'"
          << out.string() << "' 2>'" << (dir / "game.log").string() << "'\n"
          << "echo \"exit status $?\"\n";
    const int status = RunInXServer(dir, steps.str());
    const std::string shown = ReadFile(dir / "steps.out");
    const std::string summary = ReadFile(out);
    const std::string log = ReadFile(dir / "game.log");
    ASSERT_EQ(status, 0) << shown << summary << log;
    EXPECT_NE(shown.find("exit status 0"), std::string::npos) << shown << summary << log;
    std::smatch found;
    ASSERT_TRUE(
        std::regex_search(summary, found,
                          std::regex(R"(summary: song=\d+ result=(\w+) score=\d+ hits=(\d+) )"
                                     R"(misses=(\d+) obstacles=(\d+) )")))
        << summary << log;
    EXPECT_EQ(found[1], "finished") << summary;
    EXPECT_GE(std::stoi(found[2]), 10) << summary;
    EXPECT_LE(std::stoi(found[3]) + std::stoi(found[4]), 2) << summary;
    EXPECT_TRUE(std::regex_search(summary, std::regex(R"(purchase: item=song:\d+ price=\d+ )")))
        << summary << log;
    std::smatch input;
    ASSERT_TRUE(std::regex_search(log, input,
                                  std::regex(R"(the bot's input: (\d+) pointer events, (\d+) )"
                                             R"(key events, (\d+) controller events)")))
        << log;
    EXPECT_EQ(input[1], "0") << "the pointer was used";
    EXPECT_GT(std::stol(input[hands == std::string("keys") ? 2 : 3]), 20);
    EXPECT_EQ(input[hands == std::string("keys") ? 3 : 2], "0");
}

INSTANTIATE_TEST_SUITE_P(KeysOrController, WindowHandsTest, ::testing::Values("keys", "controller"),
                         [](const auto& info) { return std::string(info.param); });

// Real keys on the X server: the first arrow shows the focus frame round the play button,
// the arrows and Return take the focus into the song shop and down its rows, Escape leads
// back and asks whether to quit, with the focus on STAY. Each picture is kept in the
// test's folder.
TEST(WindowTest, RealKeysMoveTheFocusFrameAcrossTheScreensAndPopUps) {
    if (const std::string tool = MissingTool({"xvfb-run", "xdotool", "import", "convert"});
        !tool.empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    const fs::path dir = FreshTestDir("window-focus-test");
    const fs::path data = dir / "data";
    SeedStore(data, {{PrefKeys::FinishCount.name, 1}});
    // A point of the frame's light band, just above a button's top edge (in canvas units
    // the band lies 12 to 20 out, breathing 4 more).
    const auto above = [](const std::string& path, float height) {
        return CentreInWindow(path, {0.0f, height / 2.0f + 17.0f});
    };
    const WindowPoint play = above("PlayScreen/Content/Play_Button", 400.0f);
    const WindowPoint stay = above("QuitPopUp/Content/Card/Stay_Button", 130.0f);
    const std::string playShot = (dir / "focus-play-screen.png").string();
    const std::string shopShot = (dir / "focus-song-shop.png").string();
    const std::string quitShot = (dir / "focus-quit-question.png").string();
    std::ostringstream steps;
    steps << "launch '" << (dir / "game.log").string() << "' --data-dir '" << data.string()
          << "' --online || exit 3\n"
          << "wait_lines 'Current Color Value is' 1 240 || { stop; exit 4; }\n"
          << "xdotool windowfocus --sync $WIN\n"
          << "sleep 1\n"
          << "xdotool key --window $WIN Down\n"
          << "until_shown 30 '" << playShot << "' colour_at '" << playShot << "' " << play.x << " "
          << play.y
          << " 255 255 255 || { stop; exit 5; }\n"
          // Down to the settings button, left to the music button, into the song shop.
          << "xdotool key --window $WIN Down; sleep 0.3\n"
          << "xdotool key --window $WIN Left; sleep 0.3\n"
          << "xdotool key --window $WIN Return\n"
          << "sleep 2\n"
          << "for k in 1 2 3; do xdotool key --window $WIN Down; sleep 0.3; done\n"
          << "sleep 1\n"
          << "import -window \"$WIN\" '" << shopShot << "'\n"
          << "xdotool key --window $WIN Escape; sleep 1\n"
          << "xdotool key --window $WIN Escape\n"
          << "until_shown 30 '" << quitShot << "' colour_at '" << quitShot << "' " << stay.x << " "
          << stay.y << " 255 255 255 || { stop; exit 6; }\n"
          << "xdotool key --window $WIN Return; sleep 1\n"
          << "grep -q 'Quit by the player.' '" << (dir / "game.log").string()
          << "' && { echo 'STAY quit the game'; stop; exit 7; }\n"
          << "stop\nexit 0\n";
    const int status = RunInXServer(dir, steps.str());
    const std::string log = ReadFile(dir / "game.log");
    ASSERT_EQ(status, 0) << ReadFile(dir / "steps.out") << "\n--- game log ---\n" << log;
    EXPECT_EQ(log.find("Sending Song Start Event"), std::string::npos)
        << "a run started: Down, Left and Return lead to the song shop";
    const std::shared_ptr<Texture> shop = ReadPicture(shopShot);
    ASSERT_NE(shop, nullptr);
    EXPECT_GT(Colours(*shop), 20) << "the song shop's picture is blank";
}

// A layout file that cannot be built: the window shows what was wrong and where the data is,
// over the whole picture (not the tunnel alone), and the game ends with status 1.
TEST(WindowTest, ALayoutThatCannotBeBuiltFillsTheWindowWithTheReason) {
    if (const std::string tool = MissingTool({"xvfb-run"}); !tool.empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    const fs::path dir = FreshTestDir("window-layout-problem-test");
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "ui");
    for (const auto& entry : fs::directory_iterator(fs::path(ORBITUNE_SOURCE_DIR) / "assets")) {
        if (entry.path().filename() != "ui") {
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
        }
    }
    std::ofstream(assets / "ui" / "layout.json") << "{\"canvas\": ";
    const fs::path shot = dir / "problem.png";
    const std::string command =
        "SDL_AUDIODRIVER=dummy timeout 240 xvfb-run -a -s '-screen 0 1080x1920x24' '" +
        std::string(ORBITUNE_EXE) + "' --verbose --assets-dir '" + assets.string() +
        "' --data-dir '" + (dir / "data").string() + "' --frames 60 --screenshot '" +
        shot.string() + "' >'" + (dir / "game.out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string out = ReadFile(dir / "game.out");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_NE(out.find("orbitune: the game's screens could not be built"), std::string::npos)
        << out;
    const std::shared_ptr<Texture> picture = ReadPicture(shot);
    ASSERT_TRUE(picture) << out;
    // The sheet's colour where the tunnel and the ball would be; light text near the top.
    int sheet = 0;
    int light = 0;
    for (int y = 0; y < picture->Height(); y += 8) {
        for (int x = 0; x < picture->Width(); x += 8) {
            const auto pixel = picture->PixelAt(x, y);
            const bool dark = std::abs(pixel[0] - 18) <= 3 && std::abs(pixel[1] - 20) <= 3 &&
                              std::abs(pixel[2] - 32) <= 3;
            sheet += dark ? 1 : 0;
            light += pixel[0] > 180 && y < picture->Height() / 2 ? 1 : 0;
        }
    }
    const int samples = (picture->Width() / 8) * (picture->Height() / 8);
    EXPECT_GT(sheet, samples * 9 / 10) << sheet << " of " << samples;
    EXPECT_GT(light, 20);
}

}  // namespace
}  // namespace orbitune
