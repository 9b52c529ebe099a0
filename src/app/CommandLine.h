#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orbitune {

// What the command line asks for. Parsing never exits: the caller prints `error` or the
// help text and picks the exit status.
struct CommandLine {
    bool help = false;
    std::string error;  // set when the command line is not understood (exit status 2)

    std::optional<std::string> dataDir;
    std::optional<std::string> settingsFile;
    std::optional<std::string> assetsDir;
    std::vector<std::string> settingOverrides;  // "KEY=VALUE"

    bool headless = false;
    bool verbose = false;  // every log line on the console, not only warnings and errors
    bool autoplay = false;
    bool noSteer = false;
    // With --autoplay: the bot plays in the game's real window, with sound.
    bool watch = false;
    // With --runs: before each run the bot spends its diamonds in the shops; with --song or
    // --song-file, once the run is over.
    bool spend = false;
    // With --autoplay: what the bot plays with: "touch" (the default), "keys" or
    // "controller".
    std::optional<std::string> controls;
    // With --autoplay: from the play screen, open this shop ("songs", "balls" or
    // "diamonds", the ball shop's diamond list) through its buttons and keep it up.
    std::optional<std::string> open;
    std::optional<int> song;
    int runs = 1;
    bool runsGiven = false;
    std::optional<std::string> reachability;  // "offline" or "online"
    std::optional<std::string> contentBase;
    std::optional<int> frames;
    std::optional<std::string> screenshot;
    bool fullscreen = false;
    bool analyticsEvents = false;
    // With --autoplay: add this MP3 as a player does, through the song shop's "Add your own
    // song" pop-up and a file dropped on the window (implies --open songs).
    std::optional<std::string> addSong;
    std::optional<std::string> songFile;    // an MP3 of the player's to make a level of and play
    std::optional<std::string> difficulty;  // of that level: "easy", "normal" or "hard"
    // The level editor in a window, editing song `song` (or the current one).
    bool editor = false;
    std::optional<std::string> editorControls;  // where to write the panel's control places
    // Plays this replay file again (headless with --headless) and prints its summary line.
    std::optional<std::string> replay;
    // Writes the replay of the run played (the last one, with --runs) to this file.
    std::optional<std::string> replayOut;
    // Checks a replay file (by playing it) and keeps it as its song's best replay.
    std::optional<std::string> importReplay;
    // Writes a kept replay to a file: the song (its position or name), which ("best" or
    // "last") and the file.
    struct ReplayExport {
        std::string song;
        std::string which;
        std::string file;
    };
    std::optional<ReplayExport> exportReplay;

    static CommandLine Parse(const std::vector<std::string>& args);
    // The options, then every setting with what it holds, its default and its use.
    static std::string HelpText();
};

}  // namespace orbitune
