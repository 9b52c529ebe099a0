/*
 * Checks the command line on two levels: most tests call CommandLine::Parse and HelpText directly,
 * while the last two start the built executable through a shell and look at its exit status. Parse
 * reports a fault as text in the error field of its result, and an empty text stands for accepted
 * arguments. Error texts and help lines are matched word for word, so rewording them in the
 * program needs the same change here.
 */
#include "app/CommandLine.h"

#include "data/SettingKeys.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>

using orbitune::CommandLine;

TEST(CommandLine, AcceptsEveryOptionForm) {
    CommandLine cl = CommandLine::Parse({"--data-dir", "/tmp/x", "--set", "ads.fillRate=0.5",
                                         "--set=store.path=c", "--settings", "s.json", "--headless",
                                         "--autoplay", "--song", "3", "--no-steer", "--offline",
                                         "--content-base=http://127.0.0.1:1/"});
    // ASSERT ends the test on a parse error, before the lines below dereference optionals that may
    // then be empty.
    ASSERT_TRUE(cl.error.empty()) << cl.error;
    EXPECT_EQ(*cl.dataDir, "/tmp/x");
    EXPECT_EQ(*cl.settingsFile, "s.json");
    // Both forms of --set, two arguments or one joined by an equals sign, land in the same list in
    // the order given.
    EXPECT_EQ(cl.settingOverrides, (std::vector<std::string>{"ads.fillRate=0.5", "store.path=c"}));
    EXPECT_TRUE(cl.headless && cl.autoplay && cl.noSteer);
    EXPECT_EQ(*cl.song, 3);
    // --offline takes no value; it shows up as the text "offline" in reachability.
    EXPECT_EQ(*cl.reachability, "offline");
    EXPECT_EQ(*cl.contentBase, "http://127.0.0.1:1/");
}

TEST(CommandLine, ReplaysGoInAndOutOfTheStore) {
    // --export-replay takes three arguments, and the --data-dir after them must still parse
    // without an error.
    CommandLine cl = CommandLine::Parse(
        {"--export-replay", "Glass Horizon", "last", "run.otr", "--data-dir", "d"});
    ASSERT_TRUE(cl.error.empty()) << cl.error;
    ASSERT_TRUE(cl.exportReplay);
    EXPECT_EQ(cl.exportReplay->song, "Glass Horizon");
    EXPECT_EQ(cl.exportReplay->which, "last");
    EXPECT_EQ(cl.exportReplay->file, "run.otr");
    EXPECT_EQ(*CommandLine::Parse({"--import-replay", "in.otr"}).importReplay, "in.otr");
}

TEST(CommandLine, TheEditorTakesTheSongToEdit) {
    CommandLine cl = CommandLine::Parse({"--editor", "--song", "2", "--editor-controls", "c.json"});
    ASSERT_TRUE(cl.error.empty()) << cl.error;
    EXPECT_TRUE(cl.editor);
    EXPECT_EQ(*cl.song, 2);
    EXPECT_EQ(*cl.editorControls, "c.json");
}

TEST(CommandLine, RejectsWhatItDoesNotUnderstand) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The cases run from unknown names and missing values through ranges to options that clash.
    // For example, 2 is refused for ads.fillRate because its range ends at 1, and 10x is refused
    // as a whole although it starts with a number. A flag given a value, as in --headless=yes, is
    // reported as an unknown option with the full argument.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--data-dir"}, "option '--data-dir' needs a value"},
        {{"--set", "novalue"}, "bad value 'novalue' for option '--set'"},
        {{"--set", "nosuch.key=1"}, "--set nosuch.key=1: there is no setting nosuch.key"},
        {{"--set", "ads.fillRate=2", "--headless"},
         "--set ads.fillRate=2: ads.fillRate must be a number from 0 to 1, got 2"},
        {{"--set", "player.keyboardSteering=maybe"},
         "--set player.keyboardSteering=maybe: player.keyboardSteering must be true or false, "
         "got \"maybe\""},
        {{"--autoplay", "--song", "-1"}, "bad value '-1' for option '--song'"},
        {{"--autoplay", "--runs", "0"}, "bad value '0' for option '--runs'"},
        {{"--frames", "10x"}, "bad value '10x' for option '--frames'"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames N"},
        {{"--song", "1"}, "--song, --runs and --no-steer go with --autoplay"},
        {{"--autoplay", "--spend"}, "--spend goes with --autoplay --runs, --song or --song-file"},
        {{"--autoplay", "--open", "hats"}, "bad value 'hats' for option '--open'"},
        {{"--autoplay", "--runs", "2", "--open", "songs"}, "--open goes with --autoplay alone"},
        {{"--headless=yes"}, "unknown option '--headless=yes'"},
        {{"--editor", "--headless"}, "--editor needs a window and goes with --song alone"},
        {{"--editor", "--autoplay", "--song", "1"},
         "--editor needs a window and goes with --song alone"},
        {{"--editor-controls", "c.json"}, "--editor-controls goes with --editor"},
        {{"--watch", "--song", "1"}, "--watch goes with --autoplay"},
        {{"--autoplay", "--watch", "--headless"}, "--watch plays in a window: not with --headless"},
        {{"--editor", "--watch"}, "--editor needs a window and goes with --song alone"},
        {{"--export-replay", "0", "best"}, "--export-replay needs SONG, best or last, and FILE"},
        {{"--export-replay", "0", "worst", "a.otr"},
         "--export-replay needs SONG, best or last, and FILE"},
        {{"--import-replay", "a.otr", "--autoplay"},
         "--import-replay and --export-replay go alone (with --data-dir)"},
    };
    for (const auto& c : cases) {
        // The first argument labels a failure, so each case needs at least one; front() on an
        // empty list is undefined.
        EXPECT_EQ(CommandLine::Parse(c.args).error, c.error) << c.args.front();
    }
}

// --help lists every setting of the table: its name, what it holds, its default and use.
TEST(CommandLine, TheHelpListsEverySettingWithItsRangeAndDefault) {
    const std::string help = CommandLine::HelpText();
    for (const orbitune::SettingSpec& spec : orbitune::SettingKeys::Table()) {
        // The newline and two spaces before the key, and the two after it, keep a key from
        // matching inside a longer one.
        const std::string line = "\n  " + spec.key + "  " + spec.Allowed() + ", default ";
        const auto at = help.find(line);
        ASSERT_NE(at, std::string::npos) << spec.key;
        // Searching from at rules out a match that stands before the setting's own line.
        EXPECT_NE(help.find("\n      " + spec.help + "\n", at), std::string::npos) << spec.key;
    }
    // The loop stops short of the default's value, so these three lines, a number, a text and a
    // boolean, pin it for one setting of each kind.
    EXPECT_NE(help.find("  http.connectTimeoutSeconds  a number from 0.1 to 300, default 15\n"),
              std::string::npos);
    EXPECT_NE(help.find("  content.baseUrl  a text, default \"file://{assets}/content/\"\n"),
              std::string::npos);
    EXPECT_NE(help.find("  player.keyboardSteering  true or false, default true\n"),
              std::string::npos);
}

TEST(CommandLine, WatchingTheBotTakesTheAutoplaysOptions) {
    CommandLine cl =
        CommandLine::Parse({"--autoplay", "--watch", "--runs", "2", "--spend", "--frames", "90"});
    ASSERT_TRUE(cl.error.empty()) << cl.error;
    EXPECT_TRUE(cl.autoplay && cl.watch && cl.spend);
    EXPECT_EQ(cl.runs, 2);
    // The whole result is replaced, so nothing of the first parse carries over into these checks.
    cl = CommandLine::Parse({"--autoplay", "--watch", "--song-file", "a.mp3"});
    ASSERT_TRUE(cl.error.empty()) << cl.error;
    EXPECT_TRUE(cl.watch);
    EXPECT_NE(CommandLine::HelpText().find("--watch"), std::string::npos);
}

// Without any display the watched bot stops as the window launch does: the reason, the
// headless way to play, and exit status 1.
TEST(CommandLine, WatchingWithoutADisplaySaysSoAndExitsWithOne) {
    // Without the display variables, and with a runtime directory that does not exist, the program
    // finds no X11 or Wayland display even when the test runs on a desktop. The single quotes keep
    // paths with spaces in one piece, and 2>&1 is needed because the pipe carries standard output
    // only.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
        "XDG_RUNTIME_DIR=/nonexistent '" +
        std::string(ORBITUNE_EXE) + "' --autoplay --watch --song 0 --data-dir '" +
        std::string(ORBITUNE_TEST_BINARY_DIR) + "/watch-no-display' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[512];
    // Reads until fread returns 0 at the end of the output. The chunk has no terminating zero, so
    // append is given the length.
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) {
        output.append(chunk, n);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256.
    // WEXITSTATUS has a meaning only once WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("there is no display to open the game's window on"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("summary:"), std::string::npos) << output;
}

TEST(CommandLine, ExecutableExitsWithStatusTwoOnAnUnknownFlag) {
    std::string command = std::string(ORBITUNE_EXE) + " --no-such-flag 2>/dev/null";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // Status 2 stands for refused arguments, apart from the 1 for a missing display; --help below
    // ends with 0.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    status = std::system((std::string(ORBITUNE_EXE) + " --help >/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
