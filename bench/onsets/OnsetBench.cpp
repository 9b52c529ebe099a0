// orbitune-onset-bench: the level maker's onset detector against every onset method of
// aubio, on the same decoded songs, in one run, scored against every true note onset.
//
//   orbitune-onset-bench --set LABEL MP3_DIR [TRUTH_DIR] ... [--methods game,hfc,...]
//                        [--jobs N]
//
// A song is MP3_DIR/NAME.mp3 with its truth in TRUTH_DIR/NAME.onsets.json or
// TRUTH_DIR/NAME.json (TRUTH_DIR defaults to MP3_DIR). Prints Markdown: per song precision,
// recall and F within 50 ms for each method, the means, the recall of each family of
// onsets, the processor time of each method and the load average.

#include "data/MusicLevelDesigner.h"
#include "data/OnsetTruthFile.h"
#include "platform/AudioClip.h"
#include "platform/Log.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/OnsetAnalyzer.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace orbitune;

namespace {

// Sets are loaded while the arguments are read, so all decoding is over before the first method is
// timed. For each set, RunAll then shares out the pairs of song and method among worker threads,
// and PrintSet scores the onsets once the workers are joined. Game and aubio runs go through the
// same analyzer and differ in the options they hand it, so their scores and times are taken alike.
// The tables go to stdout, while errors and the game's median offset go to stderr, which keeps a
// redirected report plain Markdown.
constexpr double Tolerance = 0.05;
constexpr const char* GameMethod = "game";
// aubio's command-line defaults: a 512-sample window, a 256-sample hop, each method's own
// threshold, silence gate and minimum gap.
constexpr int AubioWindow = 512;
constexpr int AubioHop = 256;
const std::vector<std::string> AubioMethods = {"hfc",      "energy", "complex", "phase",   "wphase",
                                               "specdiff", "kl",     "mkl",     "specflux"};

struct Song {
    std::string name;
    std::shared_ptr<AudioClip> clip;
    OnsetTruthFile truth;
    double decodeSeconds = 0.0;
};

struct SongSet {
    std::string label;
    std::vector<Song> songs;
};

// An empty error marks a run that can be scored; otherwise its text takes the place of the scores
// in the table.
struct Run {
    std::vector<double> onsets;
    double cpuSeconds = 0.0;
    std::string error;
};

// Counts the calling thread alone, so other workers and time spent waiting don't inflate a result.
// Both readings of a difference must come from the same thread.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// NAME.onsets.json wins when both files exist.
std::optional<fs::path> TruthPath(const fs::path& dir, const std::string& name) {
    for (const std::string& file : {name + ".onsets.json", name + ".json"}) {
        if (fs::exists(dir / file)) {
            return dir / file;
        }
    }
    return std::nullopt;
}

bool LoadSet(const std::string& label, const fs::path& mp3Dir, const fs::path& truthDir,
             SongSet& set) {
    set.label = label;
    std::vector<fs::path> mp3s;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(mp3Dir, ec)) {
        if (entry.path().extension() == ".mp3") {
            mp3s.push_back(entry.path());
        }
    }
    // A folder that can't be opened gives an empty iteration rather than an exception, so the
    // error is looked at after the loop.
    if (ec) {
        std::fprintf(stderr, "onset-bench: %s: %s\n", mp3Dir.string().c_str(),
                     ec.message().c_str());
        return false;
    }
    // Folder order is unspecified; sorting keeps the rows in the same order from run to run.
    std::sort(mp3s.begin(), mp3s.end());
    for (const fs::path& mp3 : mp3s) {
        const std::string name = mp3.stem().string();
        const std::optional<fs::path> truthPath = TruthPath(truthDir, name);
        // A song without a truth file is merely left out, but a truth file or an MP3 that can't be
        // read fails the whole set, so the means never silently cover fewer songs than have truth.
        if (!truthPath) {
            continue;
        }
        std::string error;
        std::optional<OnsetTruthFile> truth = OnsetTruthFile::Read(*truthPath, error);
        if (!truth) {
            std::fprintf(stderr, "onset-bench: %s\n", error.c_str());
            return false;
        }
        const double started = ThreadCpuSeconds();
        DecodeResult decoded = AudioDecoder::LoadMp3File(mp3.string());
        if (!decoded.ok()) {
            std::fprintf(stderr, "onset-bench: %s\n", decoded.error.c_str());
            return false;
        }
        set.songs.push_back({name, decoded.clip, std::move(*truth), ThreadCpuSeconds() - started});
    }
    if (set.songs.empty()) {
        std::fprintf(stderr, "onset-bench: no songs with truth in %s\n", mp3Dir.string().c_str());
        return false;
    }
    return true;
}

// The whole analysis the level maker runs: onsets, tempo, beats and loudness.
Run RunGame(const AudioClip& clip) {
    Run run;
    const double started = ThreadCpuSeconds();
    AudioAnalysis analysis = OnsetAnalyzer::Analyze(clip, MusicLevelDesignerDetection(), run.error);
    run.cpuSeconds = ThreadCpuSeconds() - started;
    run.onsets = std::move(analysis.onsets);
    return run;
}

Run RunAubio(const AudioClip& clip, const std::string& method) {
    Run run;
    OnsetOptions options;
    options.method = method;
    options.windowSize = AubioWindow;
    options.hopSize = AubioHop;
    options.aubioDefaults = true;
    // Beat tracking is off so that the time measured is close to that of the onsets alone; the
    // closing note of each set tells the reader of this difference from the game's run.
    options.beats = false;
    const double started = ThreadCpuSeconds();
    AudioAnalysis analysis = OnsetAnalyzer::Analyze(clip, options, run.error);
    run.cpuSeconds = ThreadCpuSeconds() - started;
    run.onsets = std::move(analysis.onsets);
    return run;
}

Run RunMethod(const AudioClip& clip, const std::string& method) {
    return method == GameMethod ? RunGame(clip) : RunAubio(clip, method);
}

// runs[song][method]
using Runs = std::vector<std::vector<Run>>;

// The result table gets its full size before the threads start and is never resized. Each task
// writes one cell of its own, so the workers need no lock, and the joins make every cell visible
// to the caller.
Runs RunAll(const SongSet& set, const std::vector<std::string>& methods, int jobs) {
    Runs runs(set.songs.size(), std::vector<Run>(methods.size()));
    std::atomic<size_t> next{0};
    const size_t total = set.songs.size() * methods.size();
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j) {
        workers.emplace_back([&] {
            // The shared counter hands out each task number once, so a worker with quick tasks
            // simply takes more of them. With the ten default methods, task 23 is song 23 / 10 = 2
            // and method 23 % 10 = 3, aubio's complex.
            for (size_t task = next++; task < total; task = next++) {
                const size_t song = task / methods.size();
                const size_t method = task % methods.size();
                runs[song][method] = RunMethod(*set.songs[song].clip, methods[method]);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return runs;
}

std::string MethodLabel(const std::string& method) {
    return method == GameMethod ? "game"
           : method == "hfc"    ? "aubio hfc (default)"
                                : "aubio " + method;
}

void PrintSet(const SongSet& set, const std::vector<std::string>& methods, const Runs& runs) {
    const size_t m = methods.size();
    std::vector<OnsetScore> totals(m);
    std::vector<double> sumP(m), sumR(m), sumF(m), cpu(m);
    std::vector<std::array<OnsetScore, AllOnsetFamilies.size()>> families(m);
    double audio = 0.0;
    double decode = 0.0;

    std::string header = "| song |";
    std::string rule = "|---|";
    for (const std::string& method : methods) {
        header += fmt::format(" {} P / R / F |", MethodLabel(method));
        rule += "---|";
    }
    std::printf("\n### %s: precision / recall / F within 50 ms, per song\n\n%s\n%s\n",
                set.label.c_str(), header.c_str(), rule.c_str());
    for (size_t s = 0; s < set.songs.size(); ++s) {
        const Song& song = set.songs[s];
        audio += song.clip->length();
        decode += song.decodeSeconds;
        std::string row = fmt::format("| {} |", song.name);
        for (size_t k = 0; k < m; ++k) {
            const Run& run = runs[s][k];
            // A failed run adds nothing to the sums, its processor time included.
            if (!run.error.empty()) {
                row += " " + run.error + " |";
                continue;
            }
            const OnsetScore score = OnsetAnalyzer::Score(run.onsets, song.truth.all(), Tolerance);
            sumP[k] += score.precision();
            sumR[k] += score.recall();
            sumF[k] += score.f();
            cpu[k] += run.cpuSeconds;
            // Scoring against one family at a time is only good for recall: onsets that belong to
            // the other families would count as false here. So just the truth and matched counts
            // are kept. The family's enum value is the array index, so the values must run from 0
            // without gaps.
            for (OnsetFamily f : AllOnsetFamilies) {
                const OnsetScore part =
                    OnsetAnalyzer::Score(run.onsets, song.truth.family(f), Tolerance);
                OnsetScore& sum = families[k][static_cast<size_t>(f)];
                sum.truth += part.truth;
                sum.matched += part.matched;
            }
            row += fmt::format(" {:.3f} / {:.3f} / **{:.3f}** |", score.precision(), score.recall(),
                               score.f());
        }
        std::printf("%s\n", row.c_str());
    }
    // How far the game's onsets lie from the true ones they meet (its latency).
    if (methods[0] == GameMethod) {
        std::vector<double> offsets;
        for (size_t s = 0; s < set.songs.size(); ++s) {
            const std::vector<double>& truth = set.songs[s].truth.all();
            for (double t : runs[s][0].onsets) {
                // Finds the earliest true onset no more than 50 ms before t, then checks that it
                // is no more than 50 ms after. The binary search needs the truth in ascending
                // order. For t = 1.02 and a true onset at 1.00, the search starts from 0.97 and
                // the offset is +20 ms; positive means the game is late.
                auto it = std::lower_bound(truth.begin(), truth.end(), t - Tolerance);
                if (it != truth.end() && std::fabs(*it - t) <= Tolerance) {
                    offsets.push_back(t - *it);
                }
            }
        }
        if (!offsets.empty()) {
            // Only the middle element has to be in place, so a full sort is not needed. With an
            // even count this takes the upper of the two middle values: index 2 of 4.
            std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
            std::fprintf(stderr, "%s: game's median offset %.1f ms\n", set.label.c_str(),
                         1000.0 * offsets[offsets.size() / 2]);
        }
    }
    // Each song weighs the same in these means, whatever its length. The family recalls below are
    // pooled instead: 9 of 10 onsets in one song and 10 of 90 in another give 19 / 100 = 0.19, not
    // the average of 0.9 and 0.11.
    const double n = static_cast<double>(set.songs.size());
    std::string mean = "| **mean** |";
    for (size_t k = 0; k < m; ++k) {
        mean +=
            fmt::format(" {:.3f} / {:.3f} / **{:.3f}** |", sumP[k] / n, sumR[k] / n, sumF[k] / n);
    }
    std::printf("%s\n", mean.c_str());

    std::printf("\n### %s: recall per family (all songs pooled), processor time\n\n",
                set.label.c_str());
    std::printf("| method | mean F |");
    for (OnsetFamily f : AllOnsetFamilies) {
        std::printf(" %s |", OnsetFamilyName(f));
    }
    // The rule is fixed at nine columns: two before the families, five families and two times. A
    // change in the number of families needs a change here.
    std::printf(" CPU s | CPU s per audio minute |\n|---|---|---|---|---|---|---|---|---|\n");
    for (size_t k = 0; k < m; ++k) {
        std::printf("| %s | %.3f |", MethodLabel(methods[k]).c_str(), sumF[k] / n);
        for (const OnsetScore& part : families[k]) {
            // A family with no true onsets in the set has no recall to show, so it gets a dash
            // rather than a number.
            if (part.truth == 0) {
                std::printf(" - |");
            } else {
                std::printf(" %.3f (%d) |", part.recall(), part.truth);
            }
        }
        // 30 s of processor time over 600 s of audio gives 30 / (600 / 60) = 3 s per audio minute.
        std::printf(" %.2f | %.3f |\n", cpu[k], cpu[k] / (audio / 60.0));
    }
    std::printf(
        "\n%zu songs, %.1f min of audio; decoding them took %.2f s. The game's time is its "
        "whole analysis (onsets, tempo and beats, loudness); aubio's is its onsets alone (and each "
        "hop's loudness).\n",
        set.songs.size(), audio / 60.0, decode);
}

int Usage(const char* problem) {
    std::fprintf(stderr,
                 "onset-bench: %s\nusage: orbitune-onset-bench --set LABEL MP3_DIR [TRUTH_DIR] "
                 "... [--methods game,hfc,...] [--jobs N]\n",
                 problem);
    return 2;
}

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    // A missing comma counts as one at the end of the text, which ends the loop after the last
    // piece. Empty pieces are dropped: "game,,hfc" gives game and hfc.
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        if (comma > from) {
            out.push_back(text.substr(from, comma - from));
        }
        from = comma + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsoleEnabled(false);
    std::vector<SongSet> sets;
    std::vector<std::string> methods = {GameMethod};
    methods.insert(methods.end(), AubioMethods.begin(), AubioMethods.end());
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    int jobs = static_cast<int>(std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    // Taken before any song is decoded, so this program's own work doesn't show in it.
    const std::string loadBefore = LoadAverage();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--set" && i + 2 < argc) {
            const std::string label = argv[++i];
            const fs::path mp3Dir = argv[++i];
            fs::path truthDir = mp3Dir;
            // The third value is optional: an argument starting with a dash is the next option,
            // and the truth is then looked for beside the MP3s.
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                truthDir = argv[++i];
            }
            SongSet set;
            if (!LoadSet(label, mp3Dir, truthDir, set)) {
                return 1;
            }
            sets.push_back(std::move(set));
        } else if (arg == "--methods" && i + 1 < argc) {
            methods = SplitCommas(argv[++i]);
        } else if (arg == "--jobs" && i + 1 < argc) {
            // atoi gives 0 for text that is no number, which becomes one thread here.
            jobs = std::max(1, std::atoi(argv[++i]));
        } else {
            return Usage(("unknown or incomplete argument " + arg).c_str());
        }
    }
    if (sets.empty()) {
        return Usage("no --set given");
    }
    std::printf(
        "## Onsets: the game's detector and aubio's, within 50 ms of every true onset\n\n"
        "Load average at the start %s; %d threads; processor times per thread.\n",
        loadBefore.c_str(), jobs);
    for (const SongSet& set : sets) {
        PrintSet(set, methods, RunAll(set, methods, jobs));
    }
    std::printf("\nLoad average at the end %s.\n", LoadAverage().c_str());
    return 0;
}
