// orbitune-level: converts levels between their forms, validates them, and makes a playable
// level from any MP3.
//
//   orbitune-level convert --to text|json|asset IN [-o OUT] [--drop-fields]
//   orbitune-level validate [--strict] FILE...
//   orbitune-level from-mp3 FILE.mp3 [-o OUT] [--difficulty easy|normal|hard] [--name NAME]
//                  [--truth ONSETS.json] [--onset-method NAME] [--onset-threshold X]

#include "LevelForms.h"

#include "data/LevelAsset.h"
#include "data/LevelChecks.h"
#include "data/MusicLevelDesigner.h"
#include "data/OnsetTruthFile.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/media/OnsetAnalyzer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace orbitune;
using namespace orbitune::leveltool;

namespace {

// Turns a command line into one of three jobs on levels: converting between forms, checking, or
// building a level from an MP3. main picks the command, and that command's function splits its own
// arguments with Split, loads its input with ReadFile and hands the content to the level library.
// Problems go to standard error, which leaves standard output to the converted level or the
// report. The functions share no mutable state: options travel in Arguments, and a failure comes
// back as an empty optional, false or an exit status that main returns.
constexpr int ExitOk = 0;
// Also returned when an output file cannot be written, so a script cannot tell a bad level from a
// failed write by the status alone.
constexpr int ExitBadInput = 1;
constexpr int ExitUsage = 2;
// Seconds, the unit of the onset times it is compared with; the help text promises the same value
// as 50 ms, so change both together.
constexpr double OnsetTolerance = 0.05;

// The parser does not read this text. The accepted options are the lists each command passes to
// Split, so an option added there has to be described here by hand.
const char* HelpText() {
    return R"(Usage: orbitune-level COMMAND [options]

Works on Orbitune levels in their three forms: the authoring text (tab-separated columns,
records split by the letter n), the JSON exchange form and the level asset the game reads.

Commands:
  convert --to FORM IN [-o OUT] [--drop-fields]
        read IN in any form and write it as FORM (text, json or asset), to OUT or the
        standard output. Text has no song data: --name NAME and --note-time SECONDS set it.
        Nothing is lost on the way: when FORM cannot hold a field of IN (the JSON form has
        no isDataLoaded, isClipLoadedFromLocal, audioClip or authoring text; the text form
        holds only the disks), the command names the fields and writes nothing, unless
        --drop-fields is given.
  validate [--strict] FILE...
        read each level and print every problem: errors (a list piece that does not parse,
        with the list, the position and the text; a NoteTime or disk time that is not a
        number of seconds, times that go down, a stored disk list that disagrees with the
        lists, more disks in flight than the pool holds, no playable disk) and warnings
        (arrivals closer than the ball can turn between, obstacles all round the ring).
        Exit status 1 when there is an error, or a warning with --strict.
  from-mp3 FILE.mp3 [-o OUT] [--difficulty easy|normal|hard] [--name NAME]
                    [--disks N] [--truth ONSETS.json]
        make a playable level asset from any MP3 (to OUT, or FILE.json beside it).
        --truth scores the onset detector against known onset times (lists "kick",
        "snare", "drums", "bass" and "pitched" in seconds; onsets closer than 30 ms are
        one) and prints precision, recall and F within 50 ms, and the recall per family.
        --disks N sets the most disks the level may have (unless set, as many as the
        music gives within the difficulty's cap per minute).
        --onset-method NAME, --onset-threshold X, --onset-lowpass HZ and --onset-gap MS
        (the shortest time between two onsets) change the detector (bandflux, the
        default: the spectral flux below and above 250 Hz with the high-frequency content;
        or an aubio onset function: specflux, hfc, complex, energy, phase, wphase,
        specdiff, kl, mkl); --onsets-out FILE writes the detected onset times, one per line.
  --help
        show this text.

Exit status: 0 done, 1 bad input (a level with problems, a file that is not a playable
MP3), 2 a command line that is not understood.
)";
}

// When error is not empty, Split stopped at the offending argument and the other two fields hold
// only what came before it. Callers therefore test error first.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;
};

// Sorts the arguments from index first on into flags, options with a value and positionals.
// Options and positionals may be mixed in any order, and an option given twice keeps its last
// value.
Arguments Split(int argc, char** argv, int first, const std::vector<std::string>& valued,
                const std::vector<std::string>& flags = {}) {
    Arguments out;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
            // A flag is stored with an empty value, so its presence is what counts: callers ask
            // Option(...).has_value() and never look at the text.
            out.options[arg] = "";
        } else if (std::find(valued.begin(), valued.end(), arg) != valued.end()) {
            if (i + 1 >= argc) {
                out.error = "option '" + arg + "' needs a value";
                return out;
            }
            // The next argument is taken as the value whatever it looks like, so "--note-time -1"
            // stores "-1" and does not report an unknown option. The increment keeps the loop from
            // seeing the value again.
            out.options[arg] = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            // The size test above lets a lone "-" through as a positional argument; anything
            // longer that starts with a dash and is in neither list ends the parse.
            out.error = "unknown option '" + arg + "'";
            return out;
        } else {
            out.positional.push_back(arg);
        }
    }
    return out;
}

// Returns the status as well as printing, so a caller can report and leave in one statement.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "orbitune-level: %s (see --help)\n", problem.c_str());
    return ExitUsage;
}

// Reads the whole file as raw bytes, for levels and MP3 data alike. An empty file gives an empty
// string, while nullopt means the reason has already been printed, so callers just return or go on
// to the next file.
std::optional<std::string> ReadFile(const std::string& path) {
    std::error_code error;
    // Opening a directory as a stream can succeed on Linux and fail only on reading, which would
    // pass for an empty file. The error_code overload keeps a missing path from throwing; it
    // counts as no directory here and is reported by the open below.
    if (fs::is_directory(path, error)) {
        std::fprintf(stderr, "orbitune-level: %s is not a file\n", path.c_str());
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "orbitune-level: %s cannot be opened\n", path.c_str());
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// No path means standard output. A path is truncated first, so earlier content is replaced, and
// binary mode keeps line ends as they are in text.
bool WriteOut(const std::string& text, const std::optional<std::string>& path) {
    if (!path) {
        std::fputs(text.c_str(), stdout);
        return true;
    }
    std::ofstream file(*path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
        std::fprintf(stderr, "orbitune-level: %s cannot be written\n", path->c_str());
        return false;
    }
    return true;
}

// A count of at least 1 written as digits alone.
std::optional<int> ParseDiskCount(const std::string& text) {
    // Six digits at most keeps std::stoi far inside the range of int (999999 is the largest), so
    // it cannot throw here. Signs, spaces and decimals fail the digit test: "+5" is refused, "012"
    // gives 12, and "0" passes the digits but is turned down by the count below.
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int count = std::stoi(text);
    return count >= 1 ? std::optional<int>(count) : std::nullopt;
}

// Keeps "not given" (nullopt) apart from "given as empty" (an empty string), which flags and
// value_or defaults depend on.
std::optional<std::string> Option(const Arguments& args, const std::string& name) {
    auto it = args.options.find(name);
    return it == args.options.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// The separator goes in front of a name once the text has content, so {"Name", "NoteTime"} gives
// "Name, NoteTime" with no comma left at the end.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

void PrintErrors(const std::vector<std::string>& errors) {
    for (const std::string& error : errors) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
}

// Runs in the order parse, read, override, check for loss, write. Nothing is written until every
// earlier step has passed, so a refused conversion leaves an existing output file untouched.
int Convert(int argc, char** argv) {
    const Arguments args =
        Split(argc, argv, 2, {"--to", "-o", "--name", "--note-time"}, {"--drop-fields"});
    if (!args.error.empty()) {
        return Usage(args.error);
    }
    LevelForm form = LevelForm::Asset;
    const std::optional<std::string> to = Option(args, "--to");
    if (!to || !ParseForm(*to, form)) {
        return Usage("convert needs --to text, json or asset");
    }
    if (args.positional.size() != 1) {
        return Usage("convert reads one level");
    }
    const std::optional<std::string> content = ReadFile(args.positional[0]);
    if (!content) {
        return ExitBadInput;
    }
    LevelReadOutcome read = ReadAnyForm(*content, args.positional[0]);
    PrintErrors(read.errors);
    // One reported problem is enough to refuse, even when a level could be made of the rest;
    // otherwise the new form would quietly lack the pieces that did not parse.
    if (!read.readable || !read.errors.empty()) {
        return ExitBadInput;
    }
    // The overrides come before LostFields, so the loss check judges the level as it will be
    // written. A name set here while converting to text can itself be among the fields reported as
    // lost.
    if (const auto name = Option(args, "--name")) {
        read.level.Name = *name;
    }
    if (const auto noteTime = Option(args, "--note-time")) {
        try {
            // std::stof throws invalid_argument when there is no number and out_of_range when it
            // does not fit a float; both derive from std::exception, so one handler turns them
            // into a usage error.
            read.level.NoteTime = std::stof(*noteTime);
        } catch (const std::exception&) {
            return Usage("bad value '" + *noteTime + "' for --note-time");
        }
    }
    const std::vector<std::string> lost = LostFields(read.level, form);
    if (!lost.empty()) {
        const bool drop = Option(args, "--drop-fields").has_value();
        // Printed in both cases: with --drop-fields it is a notice and the conversion goes on,
        // without it the reason for stopping.
        std::fprintf(stderr, "orbitune-level: %s: the %s form cannot hold %s%s\n",
                     args.positional[0].c_str(), FormName(form), Joined(lost).c_str(),
                     drop ? "; dropped (--drop-fields)"
                          : "; nothing written (--drop-fields writes it without them)");
        if (!drop) {
            return ExitBadInput;
        }
    }
    return WriteOut(WriteForm(read.level, form), Option(args, "-o")) ? ExitOk : ExitBadInput;
}

// Checks each file on its own and goes on after a bad one. The status only ever moves from ExitOk
// to ExitBadInput, so with three files of which the second is bad, the third is still checked and
// the result is 1.
int Validate(int argc, char** argv) {
    const Arguments args = Split(argc, argv, 2, {}, {"--strict"});
    if (!args.error.empty()) {
        return Usage(args.error);
    }
    if (args.positional.empty()) {
        return Usage("validate needs at least one level file");
    }
    const bool strict = Option(args, "--strict").has_value();
    int status = ExitOk;
    for (const std::string& path : args.positional) {
        const std::optional<std::string> content = ReadFile(path);
        if (!content) {
            status = ExitBadInput;
            continue;
        }
        const LevelReadOutcome read = ReadAnyForm(*content, path);
        PrintErrors(read.errors);
        // A level that did not read in full is not passed to LevelChecks, whose findings would
        // then rest on incomplete lists.
        if (!read.errors.empty() || !read.readable) {
            status = ExitBadInput;
            continue;
        }
        const std::vector<LevelProblem> problems = LevelChecks::Check(read.level);
        size_t warnings = 0;
        for (const LevelProblem& problem : problems) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.Text().c_str());
            // Warnings are counted apart from errors because they decide two things: failure under
            // --strict, and which of the two closing lines is printed.
            warnings += problem.isError() ? 0 : 1;
        }
        if (LevelChecks::HasErrors(problems) || (strict && warnings > 0)) {
            status = ExitBadInput;
            continue;
        }
        if (warnings == 0) {
            std::printf("%s: ok, %zu disks\n", path.c_str(), read.level.allDiskData.size());
        } else {
            std::printf("%s: playable, %zu disks, %zu warnings\n", path.c_str(),
                        read.level.allDiskData.size(), warnings);
        }
    }
    return status;
}

// Passes on the reader's own error text, so the caller has only to return when the result is
// empty.
std::optional<OnsetTruthFile> ReadTruth(const std::string& path) {
    std::string error;
    std::optional<OnsetTruthFile> truth = OnsetTruthFile::Read(path, error);
    if (!truth) {
        std::fprintf(stderr, "orbitune-level: %s\n", error.c_str());
    }
    return truth;
}

// Checks every option and loads the truth file before the MP3 is decoded, so a mistyped value
// fails at once and not after the slow part. The level is written first, then the optional onset
// list, then the scores.
int FromMp3(int argc, char** argv) {
    const Arguments args =
        Split(argc, argv, 2,
              {"-o", "--difficulty", "--name", "--truth", "--onset-method", "--onset-threshold",
               "--onset-lowpass", "--onsets-out", "--onset-gap", "--disks"});
    if (!args.error.empty()) {
        return Usage(args.error);
    }
    if (args.positional.size() != 1) {
        return Usage("from-mp3 reads one MP3 file");
    }
    const fs::path input = args.positional[0];
    MusicLevelOptions options;
    // Without --name the level is called after the file: "music/song.mp3" gives "song".
    options.name = Option(args, "--name").value_or(input.stem().string());
    if (const auto difficulty = Option(args, "--difficulty")) {
        const auto parsed = ParseLevelDifficulty(*difficulty);
        if (!parsed) {
            return Usage("--difficulty is easy, normal or hard, not '" + *difficulty + "'");
        }
        options.difficulty = *parsed;
    }
    if (const auto method = Option(args, "--onset-method")) {
        options.detection.method = *method;
    }
    if (const auto threshold = Option(args, "--onset-threshold")) {
        try {
            options.detection.threshold = std::stof(*threshold);
        } catch (const std::exception&) {
            return Usage("bad value '" + *threshold + "' for --onset-threshold");
        }
    }
    if (const auto lowpass = Option(args, "--onset-lowpass")) {
        try {
            options.detection.lowpassHz = std::stof(*lowpass);
        } catch (const std::exception&) {
            return Usage("bad value '" + *lowpass + "' for --onset-lowpass");
        }
    }
    if (const auto gap = Option(args, "--onset-gap")) {
        try {
            options.detection.minimumGapMs = std::stof(*gap);
        } catch (const std::exception&) {
            return Usage("bad value '" + *gap + "' for --onset-gap");
        }
    }
    if (const auto disks = Option(args, "--disks")) {
        const std::optional<int> most = ParseDiskCount(*disks);
        if (!most) {
            return Usage("--disks is a whole number of at least 1, not '" + *disks + "'");
        }
        options.maxDisks = *most;
    }
    std::optional<OnsetTruthFile> truth;
    if (const auto truthPath = Option(args, "--truth")) {
        truth = ReadTruth(*truthPath);
        if (!truth) {
            return ExitBadInput;
        }
    }
    const std::optional<std::string> bytes = ReadFile(input.string());
    if (!bytes) {
        return ExitBadInput;
    }
    const auto started = std::chrono::steady_clock::now();
    // The braces pass a pointer and a length into bytes, not a copy, so bytes has to stay alive
    // and unchanged during the call.
    const MusicLevelResult made = MusicLevelDesigner::FromMp3(
        {reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, input.string(), options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Has to come before any use of made.level, which is dereferenced from here on.
    if (!made) {
        std::fprintf(stderr, "orbitune-level: %s\n", made.error.c_str());
        return ExitBadInput;
    }
    // Unlike convert, leaving out -o does not mean standard output: "music/song.mp3" is written to
    // "music/song.json". The extension is replaced on a copy, as input is still needed for the
    // report.
    const fs::path output =
        Option(args, "-o").value_or(fs::path(input).replace_extension(".json").string());
    if (!WriteOut(LevelAsset::Write(*made.level), output.string())) {
        return ExitBadInput;
    }
    const auto& disks = made.level->allDiskData;
    // A disk whose areaAngle is the full 360 is what the report counts as a colour changer.
    // count_if returns a signed difference type, hence %td beside the %zu of the sizes.
    const auto changers = std::count_if(disks.begin(), disks.end(),
                                        [](const NewDiskData& d) { return d.areaAngle == 360; });
    std::printf(
        "%s: %zu disks (%td colour changers, %s) from %zu onsets, %.1f bpm, %.1f s of audio; "
        "made in %.2f s (decode %.2f, analysis %.2f, design %.3f) -> %s\n",
        input.string().c_str(), disks.size(), changers, LevelDifficultyName(options.difficulty),
        made.analysis.onsets.size(), made.analysis.bpm, made.analysis.length, seconds,
        made.decodeSeconds, made.analyseSeconds, made.designSeconds, output.string().c_str());
    // By now the level is already on disk, so a failure to write this list returns ExitBadInput
    // but leaves the level in place.
    if (const auto onsetsOut = Option(args, "--onsets-out")) {
        std::string text;
        for (double t : made.analysis.onsets) {
            text += std::to_string(t) + "\n";
        }
        if (!WriteOut(text, *onsetsOut)) {
            return ExitBadInput;
        }
    }
    if (truth) {
        const OnsetScore score =
            OnsetAnalyzer::Score(made.analysis.onsets, truth->all(), OnsetTolerance);
        std::printf("onsets: detected %d, true %d, matched %d: precision %.3f recall %.3f F %.3f\n",
                    score.detected, score.truth, score.matched, score.precision(), score.recall(),
                    score.f());
        std::printf("recall per family:");
        for (OnsetFamily family : AllOnsetFamilies) {
            // All detected onsets are matched against one family's times, so hits on the other
            // families would count against precision. Recall is not affected by them, which is why
            // it is the one figure printed, followed by the number of true onsets in the family.
            const OnsetScore part =
                OnsetAnalyzer::Score(made.analysis.onsets, truth->family(family), OnsetTolerance);
            std::printf(" %s %.3f (%d)", OnsetFamilyName(family), part.recall(), part.truth);
        }
        std::printf("\n");
    }
    return ExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    // Problems are printed by the commands themselves, with their file names.
    Log::SetConsoleEnabled(false);
    if (argc < 2) {
        return Usage("a command is needed");
    }
    // The commands receive the full argc and argv and start splitting at index 2, just after this
    // word.
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(HelpText(), stdout);
        return ExitOk;
    }
    if (command == "convert") {
        return Convert(argc, argv);
    }
    if (command == "validate") {
        return Validate(argc, argv);
    }
    if (command == "from-mp3") {
        return FromMp3(argc, argv);
    }
    return Usage("unknown command '" + command + "'");
}
