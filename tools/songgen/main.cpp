// songgen: makes the content that ships with the game. Every song is composed from its
// style with fixed seeds, synthesised, mastered and encoded; its preview, picture and level
// come from the same composition, so running it again writes the same bytes.
//
//   songgen [--assets DIR] [--only SLUG] [--dump] [--onsets-only]
//   songgen --medley FILE.mp3 [--seconds N] [--songs SLUG,SLUG...]
//       the bundled songs (or those named) back to back, N seconds long: a long song for the
//       benchmarks

#include "AlbumArt.h"
#include "BundledSongs.h"
#include "ClickTrack.h"
#include "Composer.h"
#include "Effects.h"
#include "FeedWriter.h"
#include "HouseAdContent.h"
#include "LevelDesigner.h"
#include "LevelRecordWriter.h"
#include "Mp3Encoder.h"
#include "OnsetTruth.h"
#include "SongRenderer.h"
#include "SoundEffects.h"

#include "content/CatalogueFile.h"
#include "data/LevelAsset.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace orbitune;
using namespace orbitune::songgen;

namespace {

// PaintAlbumArt and WritePng both take this size, so one constant keeps the painted pixels and the
// PNG's dimensions in agreement.
constexpr int kPictureSize = 256;
// Fades included: after a 1 s fade-in and before a 2.5 s fade-out, 14.5 s play at full level.
constexpr double kPreviewSeconds = 18.0;

// main tests the modes in the order medley, feedsOnly, houseAdsOnly, onsetsOnly, and the first one
// set ends the run there. With none set it makes everything, which `only` narrows to one song.
struct Options {
    fs::path assets = fs::path(ORBITUNE_SOURCE_DIR) / "assets";
    std::string only;
    bool dump = false;          // print each song's form, harmony and melody
    bool onsetsOnly = false;    // compose and write the onset truth, nothing else
    bool feedsOnly = false;     // only the content database's two side feeds
    bool houseAdsOnly = false;  // only the house ads' videos, icons, records and feed
    fs::path medley;            // write only a medley of the songs, this long, here
    double medleySeconds = 300.0;
    std::vector<std::string> medleySongs;  // slugs, in order; empty: every song
};

// Empty pieces are dropped, so "a,,b" and "a,b," both give a and b. An empty text gives an empty
// list, which the medley takes as every song.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        // Past the last comma find returns npos, and min turns that into the text's end, so the
        // last piece is cut by the same code. `start` then becomes size + 1, which ends the loop.
        const size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) {
            items.push_back(text.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return items;
}

// An option that needs a value matches only when another argument follows it. As the last argument
// it falls through to the usage text, just like an unknown option.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            options.assets = argv[++i];
        } else if (arg == "--dump") {
            options.dump = true;
        } else if (arg == "--onsets-only") {
            options.onsetsOnly = true;
        } else if (arg == "--feeds-only") {
            options.feedsOnly = true;
        } else if (arg == "--house-ads") {
            options.houseAdsOnly = true;
        } else if (arg == "--only" && i + 1 < argc) {
            options.only = argv[++i];
        } else if (arg == "--medley" && i + 1 < argc) {
            options.medley = argv[++i];
        } else if (arg == "--seconds" && i + 1 < argc) {
            // atof gives 0 for text that is not a number, and in medley mode the range check below
            // rejects that.
            options.medleySeconds = std::atof(argv[++i]);
        } else if (arg == "--songs" && i + 1 < argc) {
            options.medleySongs = SplitList(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: songgen [--assets DIR] [--only SLUG | --house-ads | --feeds-only "
                         "| --onsets-only] [--dump]\n"
                         "       songgen --medley FILE.mp3 [--seconds N] [--songs SLUG,...]\n");
            return false;
        }
    }
    // The length matters only to a medley, so without --medley it goes unchecked. The lower bound
    // also means WriteMedley gets at least one second of frames to fill.
    if (!options.medley.empty() && (options.medleySeconds < 1.0 || options.medleySeconds > 3600)) {
        std::fprintf(stderr, "songgen: --seconds takes 1 to 3600\n");
        return false;
    }
    return true;
}

// The steady clock does not jump when the system time is changed, so the reported durations stay
// meaningful.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// If the file cannot be opened, the stream is already in a failed state, write does nothing and
// the result is false. The stream closes on return, before WriteMp3 opens the same path to probe
// it.
bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Encodes, writes and decodes back: the decoded length must be exactly what was synthesised.
bool WriteMp3(const fs::path& path, const StereoBuffer& audio, std::string& problem) {
    std::string error;
    const std::vector<uint8_t> mp3 = EncodeMp3(audio, Mp3Settings{}, error);
    // EncodeMp3 signals failure by an empty stream, so that is the test here, and `error` holds
    // the reason.
    if (mp3.empty()) {
        problem = path.string() + ": " + error;
        return false;
    }
    if (!WriteBytes(path, mp3)) {
        problem = path.string() + ": cannot write";
        return false;
    }
    const Mp3Probe probe = ProbeMp3(path.string());
    if (!probe.ok) {
        problem = path.string() + ": " + probe.error;
        return false;
    }
    // The exact match relies on the LAME tag in the first frame: it lets the gapless decoder trim
    // the padding the encoder adds, which would otherwise lengthen the result. An 18 s clip at
    // 44.1 kHz must come back as 793,800 frames.
    if (probe.frames != audio.Frames() || probe.rate != kSampleRate || probe.channels != 2) {
        problem = path.string() + ": decodes to " + std::to_string(probe.frames) + " frames at " +
                  std::to_string(probe.rate) + " Hz x" + std::to_string(probe.channels) +
                  ", synthesised " + std::to_string(audio.Frames());
        return false;
    }
    // Lossy coding can lift samples above the peak that went in, so the decoded audio is measured.
    // RenderSong's default peak of -1 dB, about 0.89 of full scale, leaves some room for this.
    if (probe.peak > 1.0) {
        problem = path.string() + ": decoded peak " + std::to_string(probe.peak) + " clips";
        return false;
    }
    return true;
}

// Without a chorus the first section stands in, and a score with no sections gives null. The
// pointer leads into score.sections, so it is valid only while that vector lives unchanged.
const Section* FirstChorus(const Score& score) {
    for (const Section& s : score.sections) {
        if (s.kind == SectionKind::Chorus) {
            return &s;
        }
    }
    return score.sections.empty() ? nullptr : &score.sections.front();
}

StereoBuffer MakePreview(const StereoBuffer& song, const Score& score) {
    const Section* chorus = FirstChorus(score);
    // Starting a second early lets the fade-in below finish just as the chorus begins: a chorus at
    // 32 s gives a preview from 31 s to 49 s. The clamp keeps a chorus in the first second from
    // giving a negative start.
    const double start = std::max(0.0, (chorus != nullptr ? chorus->start : 0.0) - 1.0);
    // Slice returns a copy, so the fades leave the full song untouched.
    StereoBuffer preview = song.Slice(SecondsToFrames(start), SecondsToFrames(kPreviewSeconds));
    FadeIn(preview, SecondsToFrames(1.0));
    FadeOut(preview, SecondsToFrames(2.5));
    return preview;
}

// Sharps only, with middle C as C4: 60 gives index 0 and octave 60 / 12 - 1 = 4, and 69 gives A4.
// `midi` must not be negative, because % would then give a negative index.
std::string NoteName(int midi) {
    static const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(kNames[midi % 12]) + std::to_string(midi / 12 - 1);
}

// The song as text: per bar its section, chord roots and melody, for reading what was written.
void DumpScore(const Score& score) {
    const auto& lead = score.Part(PartId::Lead);
    const auto& bass = score.Part(PartId::Bass);
    // Both cursors run on through all bars instead of restarting, which needs the lead and bass
    // lists in ascending time and the sections in playing order.
    size_t li = 0;
    size_t bi = 0;
    for (const Section& s : score.sections) {
        for (int b = 0; b < s.bars; ++b) {
            const double start = (s.firstBar + b) * score.barSeconds;
            const double end = start + score.barSeconds;
            std::string melody;
            std::string roots;
            // The small margin leaves a note that sits on the next bar line to the next bar, even
            // if rounding puts its time a hair early.
            for (; li < lead.size() && lead[li].time < end - 1e-6; ++li) {
                // Position in the bar in sixteenths, counted from 0: in a 2 s bar a sixteenth
                // lasts 0.125 s, so a note 0.75 s in is step 6. Rounding brings a slightly late
                // swung note back to its step.
                const int step = static_cast<int>(
                    std::lround((lead[li].time - start) / (score.barSeconds / 16)));
                // Notes at half velocity or softer are left out of the text, but the cursor still
                // moves past them.
                if (lead[li].velocity > 0.5f) {
                    melody += std::to_string(step) + ":" + NoteName(lead[li].midi) + " ";
                }
            }
            for (; bi < bass.size() && bass[bi].time < end - 1e-6; ++bi) {
                // Each bass pitch is listed once per bar, in order of first appearance. Names
                // carry their octave, so the same note an octave up counts as another pitch.
                if (roots.find(NoteName(bass[bi].midi)) == std::string::npos) {
                    roots += NoteName(bass[bi].midi) + " ";
                }
            }
            std::printf("  %3d %-7s | bass %-14s| %s\n", s.firstBar + b,
                        b == 0 ? SectionName(s.kind) : "", roots.c_str(), melody.c_str());
        }
    }
}

uintmax_t FolderSize(const fs::path& folder) {
    uintmax_t total = 0;
    // The directory iterator throws on a folder that does not exist, so a missing one is counted
    // as empty first.
    if (!fs::exists(folder)) {
        return 0;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            total += entry.file_size();
        }
    }
    return total;
}

bool WriteOnsetTruth(const SongStyle& style, const Score& score, const fs::path& assets,
                     std::string& problem) {
    const fs::path path = assets / "content" / "onsets" / (style.slug + ".json");
    std::string error;
    if (!WriteTextFile(path.string(), OnsetTruthJson(style.slug, score), error)) {
        problem = error;
        return false;
    }
    return true;
}

// The angle the game's scene turns the ball to at the start of a run: the levels are laid
// out from it.
bool ReadBallStartAngle(const fs::path& assets, double& angle, std::string& problem) {
    const fs::path path = assets / "scene" / "tuning.json";
    std::ifstream in(path);
    // With exceptions turned off, a missing or malformed file yields a discarded value instead of
    // a throw. That value is not an object, so the check below covers this case too.
    const nlohmann::json tuning = nlohmann::json::parse(in, nullptr, false);
    // The order of the tests matters: `tuning` is const, and indexing a const object with an
    // absent key is not allowed, so contains must come before the lookup.
    if (!tuning.is_object() || !tuning.contains("ballStartAngle") ||
        !tuning["ballStartAngle"].is_number()) {
        problem = path.string() + ": no number \"ballStartAngle\"";
        return false;
    }
    angle = tuning["ballStartAngle"].get<double>();
    return true;
}

// The bundled songs rendered one after another (again from the first if need be) and cut
// to `seconds` with a short fade, as one MP3.
bool WriteMedley(const std::vector<SongDefinition>& songs, const fs::path& path, double seconds,
                 std::string& problem) {
    const auto frames = static_cast<int64_t>(std::llround(seconds * kSampleRate));
    StereoBuffer medley(frames);
    int64_t at = 0;
    // `songs` must not be empty, since the index wraps modulo its size. Two songs of 100 s fill a
    // 300 s medley as first, second, first, and a repeated song is composed and rendered again.
    for (size_t i = 0; at < frames; i = (i + 1) % songs.size()) {
        RenderReport report;
        const SongStyle& style = songs[i].style;
        const StereoBuffer song = RenderSong(style, Compose(style), report);
        medley.AddStereo(at, song, 1.0);  // what runs past the end is left out
        at += song.Frames();
    }
    // Two seconds, or the whole medley if it is shorter.
    const int64_t fade = std::min<int64_t>(frames, 2 * kSampleRate);
    for (int64_t k = 0; k < fade; ++k) {
        // Counts backwards from the end: k = 0 silences the last frame, and the gain climbs
        // linearly to just under 1 where the fade starts.
        const auto gain = static_cast<float>(k) / static_cast<float>(fade);
        const auto frame = static_cast<size_t>(frames - 1 - k);
        medley.left[frame] *= gain;
        medley.right[frame] *= gain;
    }
    return WriteMp3(path, medley, problem);
}

// One Score feeds the onset truth, the audio, the preview and the level, which keeps their times
// in agreement. The first failure ends the song, and files written before it stay on disk. `index`
// is the place in the bundled list: song 0 is the one whose record is marked as packed.
bool MakeSong(const SongDefinition& def, size_t index, const fs::path& assets,
              double ballStartAngle, bool dump, std::string& problem) {
    const SongStyle& style = def.style;
    const auto started = std::chrono::steady_clock::now();
    const Score score = Compose(style);
    if (!WriteOnsetTruth(style, score, assets, problem)) {
        return false;
    }
    if (dump) {
        std::printf("%s (%s)\n", style.title.c_str(), style.genre.c_str());
        DumpScore(score);
    }
    RenderReport report;
    const StereoBuffer audio = RenderSong(style, score, report);
    const fs::path songPath = assets / "content" / "songs" / (style.slug + ".mp3");
    if (!WriteMp3(songPath, audio, problem)) {
        return false;
    }
    const StereoBuffer preview = MakePreview(audio, score);
    if (!WriteMp3(assets / "content" / "previews" / (style.slug + ".mp3"), preview, problem)) {
        return false;
    }
    const fs::path picture = assets / "content" / "pictures" / (style.slug + ".png");
    if (!WritePng(picture.string(), PaintAlbumArt(def.art, style.seed, kPictureSize),
                  kPictureSize)) {
        problem = picture.string() + ": cannot write";
        return false;
    }

    // The XOR gives the level a seed that differs from the song's own yet is fixed by it, so each
    // run lays out the same disks.
    const LevelDesign design = DesignLevel(style, score, style.seed ^ 0x1e7e1ULL, ballStartAngle);
    std::string error;
    const NewLevelData level = MakeLevelRecord(style, design, index == 0, error);
    // MakeLevelRecord returns a record either way, and only a non-empty `error` tells that it
    // failed.
    if (!error.empty()) {
        problem = style.slug + ": " + error;
        return false;
    }
    const fs::path levelPath = assets / "levels" / (style.slug + ".json");
    if (!WriteTextFile(levelPath.string(), LevelAsset::Write(level), error)) {
        problem = error;
        return false;
    }
    const LevelReadResult back = LevelAsset::ReadFile(levelPath);
    // The result is tested before it is dereferenced. Comparing the disk lists shows whether they
    // survived the trip through the JSON text.
    if (!back || back->allDiskData != level.allDiskData) {
        problem = levelPath.string() + ": does not read back as written " + back.error;
        return false;
    }
    // 350 ms is kMinDiskGapSeconds in milliseconds, so the two must change together.
    if (design.stats.disks > kMaxDisksPerLevel || design.stats.minGapMs < 350) {
        problem = style.slug + ": level breaks its limits";
        return false;
    }

    const LevelStats& st = design.stats;
    // The part levels are printed by index and labelled in PartId order, so reordering that enum
    // means changing this text. The two empty strings fill the %16s fields that indent the second
    // and third lines.
    std::printf(
        "%-16s %-12s %5.0f bpm %6.1f s | rms %5.1f dB peak %5.1f dB gain %+5.1f dB limiter max "
        "%4.1f dB "
        "(%4.1f%% of frames) dc %.1e air %5.1f dB\n"
        "%16s parts lead %5.1f bass %5.1f chords %5.1f pad %5.1f arp %5.1f drums %5.1f dB\n"
        "%16s level %3d disks, %d colour changers, min gap %d ms, obstacles 0:%d 1:%d 2:%d 3:%d, "
        "areas %d..%d, max turn %.0f deg (%.0f deg/s), overrides %d/%d | %.1f s\n",
        style.slug.c_str(), style.genre.c_str(), style.bpm, score.length, report.rmsDb,
        report.peakDb, report.masterGainDb, report.limiterMaxDb, report.limiterShare * 100.0,
        report.dcOffset, report.brightnessDb, "", report.partRmsDb[0], report.partRmsDb[1],
        report.partRmsDb[2], report.partRmsDb[3], report.partRmsDb[4], report.drumsRmsDb, "",
        st.disks, st.colourChangers, st.minGapMs, st.supplyNumbers[0], st.supplyNumbers[1],
        st.supplyNumbers[2], st.supplyNumbers[3], st.minArea, st.maxArea, st.maxTurnDegrees,
        st.maxTurnRate, style.sameSupplySpace, style.sameSupplyNumber, Seconds(started));
    return true;
}

// The content database's side feeds, for every bundled song (with --only too).
bool WriteFeeds(const std::vector<SongDefinition>& songs, const fs::path& assets,
                std::string& problem) {
    // Each feed is one file holding all songs, so every song is composed again here, though none
    // is rendered. Feeding in only the selected song would drop the others from the files.
    std::vector<SongFeedEntry> entries;
    for (const SongDefinition& def : songs) {
        entries.push_back({def.style.title, Compose(def.style)});
    }
    std::string error;
    for (const auto& [file, text] : {std::pair{"ParticleTimes.json", ParticleTimesFeed(entries)},
                                     std::pair{"DiskData.json", DiskDataFeed(entries)}}) {
        if (!WriteTextFile((assets / "content" / file).string(), text, error)) {
            problem = error;
            return false;
        }
    }
    for (const SongFeedEntry& entry : entries) {
        const ParticleWindow window = ParticleWindowOf(entry.score);
        std::printf("%-16s particle window %6.2f s .. %6.2f s\n", entry.name.c_str(), window.onTime,
                    window.offTime);
    }
    return true;
}

bool WriteSoundEffects(const fs::path& assets, std::string& problem) {
    // The effect's name becomes the file name, so names must be unique or a later effect would
    // overwrite an earlier one.
    for (const SoundEffect& effect : MakeSoundEffects()) {
        const fs::path path = assets / "sounds" / (effect.name + ".mp3");
        if (!WriteMp3(path, effect.audio, problem)) {
            return false;
        }
        std::printf("sound slot %2d %-16s %5.2f s  %s\n", effect.slot, effect.name.c_str(),
                    static_cast<double>(effect.audio.Frames()) / kSampleRate,
                    effect.purpose.c_str());
    }
    return true;
}

// The calibration's click track and the beat times the game compares the taps with.
bool WriteClickTrack(const fs::path& assets, std::string& problem) {
    const ClickTrack track = MakeClickTrack();
    // main's folder list does not include this one, so it is made here. The audio and the
    // description come from the same ClickTrack, which keeps the written beats in line with the
    // clicks.
    fs::create_directories(assets / "calibration");
    if (!WriteMp3(assets / "calibration" / "click-track.mp3", track.audio, problem)) {
        return false;
    }
    std::string error;
    if (!WriteTextFile((assets / "calibration" / "click-track.json").string(),
                       track.DescriptionJson(), error)) {
        problem = error;
        return false;
    }
    std::printf("click track %d beats at %.0f bpm, %.1f s\n", static_cast<int>(track.beats.size()),
                track.bpm, static_cast<double>(track.audio.Frames()) / kSampleRate);
    return true;
}

}  // namespace

// Exit codes: 0 for success, 2 for bad arguments or an unknown medley song, 1 when making or
// writing something fails.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    // A medley run returns before the assets folders are created or any other content is made.
    if (!options.medley.empty()) {
        std::string problem;
        const std::vector<SongDefinition> all = BundledSongs();
        std::vector<SongDefinition> songs;
        if (options.medleySongs.empty()) {
            songs = all;
        }
        // The songs keep the order given, and a slug named twice is played twice. An unknown slug
        // stops the run before any rendering starts.
        for (const std::string& slug : options.medleySongs) {
            const auto found = std::find_if(all.begin(), all.end(), [&](const SongDefinition& s) {
                return s.style.slug == slug;
            });
            if (found == all.end()) {
                std::fprintf(stderr, "songgen: there is no song %s\n", slug.c_str());
                return 2;
            }
            songs.push_back(*found);
        }
        if (!WriteMedley(songs, options.medley, options.medleySeconds, problem)) {
            std::fprintf(stderr, "songgen: %s\n", problem.c_str());
            return 1;
        }
        std::printf("songgen: %s, %.0f s, made in %.1f s\n", options.medley.string().c_str(),
                    options.medleySeconds, Seconds(started));
        return 0;
    }
    const fs::path& assets = options.assets;
    // Made up front because the writers below put files straight into these folders.
    for (const char* folder : {"content/songs", "content/previews", "content/pictures",
                               "content/onsets", "sounds", "levels"}) {
        fs::create_directories(assets / folder);
    }

    std::string problem;
    const std::vector<SongDefinition> songs = BundledSongs();
    if (options.feedsOnly) {
        if (!WriteFeeds(songs, assets, problem)) {
            std::fprintf(stderr, "songgen: %s\n", problem.c_str());
            return 1;
        }
        return 0;
    }
    if (options.only.empty() && !options.onsetsOnly && !WriteHouseAds(assets, problem)) {
        std::fprintf(stderr, "songgen: %s\n", problem.c_str());
        return 1;
    }
    if (options.houseAdsOnly) {
        return 0;
    }
    double ballStartAngle = 0.0;
    // Read before the song loop, so an unusable tuning file stops the run before any song is
    // rendered. The onsets-only run passes through here too and needs the file as well.
    if (!ReadBallStartAngle(assets, ballStartAngle, problem)) {
        std::fprintf(stderr, "songgen: %s\n", problem.c_str());
        return 1;
    }
    std::vector<std::string> levelPaths;
    for (size_t i = 0; i < songs.size(); ++i) {
        // Added before the --only test on purpose: the catalogue is rewritten whole at the end and
        // must list every song, including those skipped in this run.
        levelPaths.push_back("levels/" + songs[i].style.slug + ".json");
        if (!options.only.empty() && options.only != songs[i].style.slug) {
            continue;
        }
        if (options.onsetsOnly) {
            if (!WriteOnsetTruth(songs[i].style, Compose(songs[i].style), assets, problem)) {
                std::fprintf(stderr, "songgen: %s\n", problem.c_str());
                return 1;
            }
            continue;
        }
        // `i` is the place in the full list even with --only, so a song made alone gets the same
        // packed mark as in a full run.
        if (!MakeSong(songs[i], i, assets, ballStartAngle, options.dump, problem)) {
            std::fprintf(stderr, "songgen: %s\n", problem.c_str());
            return 1;
        }
    }
    if (options.onsetsOnly) {
        std::printf("songgen: onset truth written to %s\n",
                    (assets / "content" / "onsets").string().c_str());
        return 0;
    }
    // "calibration" is not tied to a song: when no slug matches it, the loop above makes nothing
    // and the click track is written, followed by the feeds and the catalogue.
    if ((options.only.empty() || options.only == "calibration") &&
        !WriteClickTrack(assets, problem)) {
        std::fprintf(stderr, "songgen: %s\n", problem.c_str());
        return 1;
    }
    if (options.only.empty() && !WriteSoundEffects(assets, problem)) {
        std::fprintf(stderr, "songgen: %s\n", problem.c_str());
        return 1;
    }
    if (!WriteFeeds(songs, assets, problem)) {
        std::fprintf(stderr, "songgen: %s\n", problem.c_str());
        return 1;
    }
    std::string error;
    // Written last, so a run that fails earlier leaves the previous catalogue in place. With
    // --only, the level files of the other songs are expected from an earlier run.
    if (!WriteTextFile((assets / CatalogueFile::FileName).string(),
                       CatalogueFile::Write(levelPaths), error)) {
        std::fprintf(stderr, "songgen: %s\n", error.c_str());
        return 1;
    }
    // Sums what the folders hold now, including files left from earlier runs, not just what this
    // run wrote.
    const uintmax_t bytes = FolderSize(assets / "content") + FolderSize(assets / "sounds") +
                            FolderSize(assets / "levels") +
                            fs::file_size(assets / CatalogueFile::FileName);
    std::printf("songgen: content %.2f MB, made in %.1f s\n",
                static_cast<double>(bytes) / (1024.0 * 1024.0), Seconds(started));
    return 0;
}
