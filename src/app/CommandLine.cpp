/*
 * Turns the argument list into a CommandLine record and builds the help text. Parse works in two
 * passes: it first reads each argument through a table of switches or a table of options with
 * values, then checks which of the options may stand together. A problem in the first pass returns
 * at once with the error field set, and the second pass reports just the first rule broken.
 * Settings overrides are checked against the same settings table that the help text lists.
 */
#include "app/CommandLine.h"

#include "data/SettingKeys.h"
#include "platform/Settings.h"

#include <fmt/format.h>

#include <charconv>
#include <functional>
#include <map>

namespace orbitune {
namespace {

// The whole text must be one decimal number. "12x" stops at the x and is refused, "99999999999"
// does not fit an int and sets ec, and a leading space or plus sign is not accepted either. A
// number below the minimum gives the same empty result, so callers need just one test.
std::optional<int> ParseCount(const std::string& text, int minimum) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < minimum) {
        return std::nullopt;
    }
    return value;
}

// Why `--set assignment` cannot be, by the settings table; empty when it can.
std::string SetProblem(const std::string& assignment) {
    auto parsed = Settings::ParseAssignment(assignment);
    if (!parsed) {
        return fmt::format("\"{}\" is not KEY=VALUE", assignment);
    }
    // A scratch Settings object that holds nothing but the declared keys is enough to test the
    // pair, so the game's real settings are not touched while parsing.
    Settings declared;
    SettingKeys::DeclareAll(declared);
    return declared.Check(parsed->first, parsed->second);
}

// Floating-point defaults are formatted as plain numbers; the rest go through dump, which writes
// JSON, so a string default appears in its quotes.
std::string DefaultText(const SettingSpec& spec) {
    const nlohmann::json& value = spec.defaultValue;
    return value.is_number_float() ? fmt::format("{}", value.get<double>()) : value.dump();
}

// Each setting in two lines: its name, what it holds and its default; what it is for.
std::string SettingsHelp() {
    std::string text;
    for (const SettingSpec& spec : SettingKeys::Table()) {
        text += fmt::format("  {}  {}, default {}\n      {}\n", spec.key, spec.Allowed(),
                            DefaultText(spec), spec.help);
    }
    return text;
}

// Written by hand, apart from the two tables in Parse: an option added there shows up in the help
// once a line is added here. The text is a raw literal, so whatever stands between its delimiters
// is printed as it is, spacing included.
std::string OptionsHelp() {
    return R"(Usage: orbitune [options]

Plays Orbitune: turn the ball to meet each ring's score arc in time with the song.

Controls (mouse, touch, keyboard or a game controller; controllers can come and go):
  During a run:
    drag sideways              steer: turn the ball around the pipe (mouse or finger)
    Left/Right arrows, A/D     steer with the keys (on by default; Settings can turn it off)
    d-pad left/right, stick    steer with a controller
    Escape, Backspace, B       pause; the pause panel's buttons resume, restart or quit
    losing the window's focus  pauses too
  On screens and pop-ups:
    arrows, Tab, Shift+Tab     move the focus between buttons (a controller's d-pad or stick)
    Return, Space, A           press the focused button
    Escape, Backspace, B       back: closes the pop-up or sheet on top, leaves a shop, asks
                               whether to quit on the play screen
    mouse wheel, touch-pad     scroll the song list
  Calibration (Settings, CALIBRATE): tap Space, Return, A or the pad with each click
  F11 or Alt+Enter             full screen on and off
  QUIT (pause panel, Settings) or closing the window: quits (the game saves as it goes)

General:
  --help                 show this text and exit
  --data-dir DIR         where the player's store and other user data live (default
                         $XDG_DATA_HOME/orbitune; with --autoplay a throwaway folder,
                         removed at exit, unless given)
  --verbose              show every log line on the console, not only warnings and errors
                         (the log file orbitune.log in the data folder keeps them all)
  --settings FILE        read settings from FILE (over assets/settings.json)
  --set KEY=VALUE        override one setting (repeatable; every setting is listed below)
  --assets-dir DIR       use the game's assets from DIR

Network and content:
  --offline | --online   force the network reachability the game sees
  --content-base URL     base address of the song content (file://, http://, https://)

Running:
  --headless             no window, no sound card: a virtual clock of 1/60 s frames
  --autoplay             a bot plays through the real input path and prints a summary line;
                         headless (no window, no sound) unless --watch
  --watch                with --autoplay: watch the bot play in the game's real window, with
                         sound; its finger and keys arrive as the window's input events
  --song N               with --autoplay: play song N of the catalogue from run start to its end
  --runs K               with --autoplay: play K runs from launch through the real buttons
  --no-steer             with --autoplay: the bot keeps still
  --controls HANDS       with --autoplay: what the bot plays with: touch (a finger, the
                         default), keys (the keyboard alone: arrows, Return, Escape) or
                         controller (a game controller alone: d-pad, stick, A, B; in the
                         window a virtual one)
  --spend                with --runs: before each run, buy the cheapest affordable song
                         and ball skin in the shops, through their buttons; with --song or
                         --song-file: after the run, on to the play screen and buy a song
  --open SHOP            with --autoplay: open the shop (songs, balls or diamonds) from the
                         play screen through its buttons and keep it up (for screenshots);
                         also settings, calibration, or calibration-taps (the bot taps along
                         with the click track)
  --frames N             stop after N frames
  --screenshot FILE      with --frames: write a PNG of frame N
  --fullscreen           open the window full screen
  --replay-out FILE      write the replay of the run played (the last, with --runs) to FILE
  --replay FILE          play the replay in FILE again in the window (headless with
                         --headless) and print its summary line; exit status 1 when the
                         replay is refused or its result is not the recorded one
  --import-replay FILE   check the replay in FILE by playing it, and keep it as its song's
                         best replay when it scores more than the kept one; exit status 1,
                         with the reason, when it is refused
  --export-replay SONG best|last FILE
                         write the kept best replay of SONG (its catalogue position or its
                         name), or the last run's when it was of SONG, to FILE
  --analytics-events     print the stored analytics events, one JSON object per line, and exit

Your own music:
  --song-file FILE.mp3   make a level from any MP3, keep it with your data and play it (the
                         next launch finds it again; with --autoplay the bot plays it)
  --difficulty LEVEL     with --song-file: easy, normal (the default) or hard
  --add-song FILE.mp3    with --autoplay: open the song shop, press "Add your own song" and
                         drop FILE on the game as a player would; exit status 1 when no
                         level could be made (the pop-up says why)

Level editor:
  --editor               open the game in a window with the level editor's panel beside it
  --song N               with --editor: edit song N of the catalogue (default: the current one)
  --editor-controls FILE with --editor: keep FILE updated with where each control of the
                         panel is drawn, as {"label": [x, y, width, height]} in window pixels
)";
}

}  // namespace

// The settings part is generated from the settings table on each call, so a newly declared setting
// appears without an edit here.
std::string CommandLine::HelpText() {
    // Appended one by one: GCC 12 at -O3 takes the chain of + for an overflow (array-bounds).
    std::string text = OptionsHelp();
    text += "\nSettings (assets/settings.json, then --settings FILE, then each --set):\n";
    text += SettingsHelp();
    return text;
}

// The caller must look at the error field before using anything else: on an early return the
// record holds just what was read up to the bad argument, and a refused value may already be
// stored in it.
CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine cl;
    // A well-formed --set the settings table refuses, named after the others are read.
    std::string setProblem;
    using Setter = std::function<bool(const std::string&)>;
    // Switches take no value. The lambdas in both tables write to the local record by reference,
    // so neither table may outlive this call.
    const std::map<std::string, std::function<void()>> switches = {
        {"--help", [&] { cl.help = true; }},
        {"-h", [&] { cl.help = true; }},
        {"--headless", [&] { cl.headless = true; }},
        {"--verbose", [&] { cl.verbose = true; }},
        {"--autoplay", [&] { cl.autoplay = true; }},
        {"--no-steer", [&] { cl.noSteer = true; }},
        {"--watch", [&] { cl.watch = true; }},
        {"--spend", [&] { cl.spend = true; }},
        {"--offline", [&] { cl.reachability = "offline"; }},
        {"--online", [&] { cl.reachability = "online"; }},
        {"--fullscreen", [&] { cl.fullscreen = true; }},
        {"--analytics-events", [&] { cl.analyticsEvents = true; }},
        {"--editor", [&] { cl.editor = true; }},
    };
    // Each setter returns false when it refuses the value. The short form stores the string first
    // and then tests the stored copy, so an empty value such as "--data-dir=" is refused.
    const std::map<std::string, Setter> options = {
        {"--data-dir", [&](const std::string& v) { return !(cl.dataDir = v)->empty(); }},
        {"--settings", [&](const std::string& v) { return !(cl.settingsFile = v)->empty(); }},
        {"--assets-dir", [&](const std::string& v) { return !(cl.assetsDir = v)->empty(); }},
        {"--set",
         [&](const std::string& v) {
             // The search for '=' comes first, so front() is not reached with an empty string.
             // "=5" has no key and is refused.
             if (v.find('=') == std::string::npos || v.front() == '=') {
                 return false;
             }
             // An override with the right form but a wrong key or value does not stop the reading.
             // Its message waits until the loop is over, so an unknown option later on the line is
             // reported first; with several bad overrides the last one is named.
             if (std::string problem = SetProblem(v); !problem.empty()) {
                 setProblem = "--set " + v + ": " + problem;
             }
             cl.settingOverrides.push_back(v);
             return true;
         }},
        {"--song", [&](const std::string& v) { return (cl.song = ParseCount(v, 0)).has_value(); }},
        {"--runs",
         [&](const std::string& v) {
             auto n = ParseCount(v, 1);
             cl.runs = n.value_or(1);
             // Tells a typed "--runs 1" from the default of 1, which the combination rules below
             // need.
             cl.runsGiven = true;
             return n.has_value();
         }},
        {"--content-base", [&](const std::string& v) { return !(cl.contentBase = v)->empty(); }},
        {"--frames",
         [&](const std::string& v) { return (cl.frames = ParseCount(v, 1)).has_value(); }},
        {"--screenshot", [&](const std::string& v) { return !(cl.screenshot = v)->empty(); }},
        {"--song-file", [&](const std::string& v) { return !(cl.songFile = v)->empty(); }},
        {"--add-song", [&](const std::string& v) { return !(cl.addSong = v)->empty(); }},
        {"--difficulty",
         [&](const std::string& v) {
             // Stored before it is tested; a value outside the three words still ends Parse with
             // an error.
             cl.difficulty = v;
             return v == "easy" || v == "normal" || v == "hard";
         }},
        {"--editor-controls",
         [&](const std::string& v) { return !(cl.editorControls = v)->empty(); }},
        {"--controls",
         [&](const std::string& v) {
             cl.controls = v;
             return v == "touch" || v == "keys" || v == "controller";
         }},
        {"--replay", [&](const std::string& v) { return !(cl.replay = v)->empty(); }},
        {"--replay-out", [&](const std::string& v) { return !(cl.replayOut = v)->empty(); }},
        {"--import-replay", [&](const std::string& v) { return !(cl.importReplay = v)->empty(); }},
        {"--open",
         [&](const std::string& v) {
             cl.open = v;
             return v == "songs" || v == "balls" || v == "diamonds" || v == "settings" ||
                    v == "calibration" || v == "calibration-taps";
         }},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' alone, so "--set=a=b" becomes the option "--set" with the value
        // "a=b". Arguments that do not begin with two dashes are left whole.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // A switch written with a value falls through to the options table, where it is not found:
        // "--headless=1" ends as an unknown option.
        if (auto s = switches.find(arg); s != switches.end() && !inlineValue) {
            s->second();
            continue;
        }
        if (arg == "--export-replay" && !inlineValue) {
            // This option takes three values, which the one-value table cannot hold. The last one
            // sits at i + 3, so with "--export-replay 0 best" the size is 3 and the test 0 + 3 >=
            // 3 refuses it before the indexing below.
            if (i + 3 >= args.size()) {
                cl.error = "--export-replay needs SONG, best or last, and FILE";
                return cl;
            }
            cl.exportReplay = ReplayExport{args[i + 1], args[i + 2], args[i + 3]};
            // Skips the three values; the loop's own step then moves past the option itself.
            i += 3;
            if (cl.exportReplay->song.empty() || cl.exportReplay->file.empty() ||
                (cl.exportReplay->which != "best" && cl.exportReplay->which != "last")) {
                cl.error = "--export-replay needs SONG, best or last, and FILE";
                return cl;
            }
            continue;
        }
        auto o = options.find(arg);
        if (o == options.end()) {
            // Names the argument as it was typed, with any "=value" part, since arg may have been
            // cut.
            cl.error = "unknown option '" + args[i] + "'";
            return cl;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like: "--screenshot --headless" stores
            // "--headless" as the file name, and the switch is not set.
            value = args[++i];
        } else {
            cl.error = "option '" + arg + "' needs a value";
            return cl;
        }
        if (!o->second(value)) {
            cl.error = "bad value '" + value + "' for option '" + arg + "'";
            return cl;
        }
    }
    // These rules run after the whole line is read, so the order in which the options were typed
    // does not matter. They form one chain in which the first match wins, so a rule may rely on
    // the earlier ones having passed, and moving one can change which message the player gets.
    if (!setProblem.empty()) {
        cl.error = setProblem;
    } else if (cl.replay && (cl.autoplay || cl.editor || cl.songFile || cl.song || cl.runsGiven ||
                             cl.open || cl.addSong || cl.watch)) {
        // --headless, --frames, --screenshot and --replay-out are not in this list and may go with
        // a replay.
        cl.error = "--replay plays the replay's own run: not with --autoplay, --song or --editor";
    } else if ((cl.importReplay || cl.exportReplay) &&
               (cl.replay || cl.autoplay || cl.editor || cl.songFile || cl.song || cl.runsGiven ||
                cl.open || cl.addSong || cl.watch || cl.replayOut || cl.frames)) {
        // --screenshot needs no mention here: without --frames, which this rule bars, it is caught
        // by a later one.
        cl.error = "--import-replay and --export-replay go alone (with --data-dir)";
    } else if (cl.replayOut && cl.editor) {
        cl.error = "--replay-out goes with a run, not --editor";
    } else if (cl.screenshot && !cl.frames) {
        // AttachScreenshot in GameApp reads the frame count without testing it, and relies on this
        // rule.
        cl.error = "--screenshot needs --frames N";
    } else if (cl.editor &&
               (cl.headless || cl.autoplay || cl.songFile || cl.runsGiven || cl.noSteer ||
                cl.spend || cl.open || cl.addSong || cl.difficulty || cl.watch)) {
        cl.error = "--editor needs a window and goes with --song alone";
    } else if (cl.editorControls && !cl.editor) {
        cl.error = "--editor-controls goes with --editor";
    } else if (cl.editor) {
        // --song picks the level to edit.
    } else if (cl.watch && !cl.autoplay) {
        // No --editor line gets this far. The empty branch above stops the chain, or else
        // "--editor --song 3" would be refused below for lacking --autoplay.
        cl.error = "--watch goes with --autoplay";
    } else if (cl.watch && cl.headless) {
        cl.error = "--watch plays in a window: not with --headless";
    } else if ((cl.song || cl.noSteer || cl.runsGiven) && !cl.autoplay) {
        cl.error = "--song, --runs and --no-steer go with --autoplay";
    } else if (cl.open && (!cl.autoplay || cl.song || cl.runsGiven)) {
        cl.error = "--open goes with --autoplay alone";
    } else if (cl.spend && !cl.runsGiven && !cl.song && !cl.songFile) {
        cl.error = "--spend goes with --autoplay --runs, --song or --song-file";
    } else if (cl.controls && !cl.autoplay) {
        cl.error = "--controls goes with --autoplay";
    } else if (cl.song && cl.runsGiven) {
        // The rule on --song, --runs and --no-steer has already made sure of --autoplay, so the
        // clash between the two is what remains.
        cl.error = "--song and --runs cannot be combined";
    } else if (cl.songFile && (cl.song || cl.runsGiven)) {
        cl.error = "--song-file plays its own song: no --song or --runs with it";
    } else if (cl.difficulty && !cl.songFile) {
        cl.error = "--difficulty goes with --song-file";
    } else if (cl.addSong && (!cl.autoplay || cl.song || cl.runsGiven || cl.songFile ||
                              cl.open.value_or("songs") != "songs")) {
        // A missing --open counts as "songs" in this test, so --add-song passes alone or with
        // "--open songs" but not with "--open balls".
        cl.error = "--add-song goes with --autoplay (and --open songs) alone";
    }
    if (cl.addSong && cl.error.empty()) {
        // Filled in after the rules; set earlier, an --add-song without --autoplay would be
        // reported as a mistake with --open.
        cl.open = "songs";
    }
    return cl;
}

}  // namespace orbitune
