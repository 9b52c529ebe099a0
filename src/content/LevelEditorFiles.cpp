/*
 * Keeps edited levels as files beside the bundled ones and puts them back into song records. The
 * constructor indexes the bundled levels by name; that index decides which file name a song's copy
 * gets and whether its original can be restored. AdoptSavedCopy and TakeBundled are opposites: one
 * replaces a record's level with the saved copy, the other with the bundled file.
 * WithListsFromDisks prepares a level for saving by rebuilding its text lists from its disks, with
 * numbers that read back unchanged.
 */
#include "content/LevelEditorFiles.h"

#include "content/CatalogueFile.h"
#include "data/LevelAsset.h"
#include "data/LevelChecks.h"
#include "data/LevelText.h"
#include "platform/JsonText.h"
#include "platform/Log.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>

namespace orbitune {

namespace fs = std::filesystem;

namespace {

constexpr int MaxDecimals = 9;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shortest fixed-point text (the lists take no exponent) that reads back as value.
std::string ExactDecimal(float value) {
    // Tries 0 to 8 decimals and stops at the first text that reads back equal; nine decimals are
    // the fallback, taken unchecked. For 0.5 the text "0" reads back as 0 and fails, then "0.5" is
    // returned.
    for (int decimals = 0; decimals < MaxDecimals; ++decimals) {
        std::string text = fmt::format("{:.{}f}", value, decimals);
        float back = 0.0f;
        if (LevelText::ParseDecimalFloat(text, back) && back == value) {
            return text;
        }
    }
    return fmt::format("{:.{}f}", value, MaxDecimals);
}

// Milliseconds whose value / 1000 gives back the disk's time in seconds, as the lists are
// read; the nearest floats are tried when the plain product does not.
std::string ExactMilliseconds(float seconds) {
    // For 0.5 s the product is 500, and "500" divided by 1000 gives 0.5 again, so the first try
    // succeeds.
    const float product = seconds * 1000.0f;
    float up = product;
    float down = product;
    // The first round tries the product itself; each later round moves one float further up and
    // down, so the text found stays close to the product.
    for (int step = 0; step < 8; ++step) {
        for (float candidate : {up, down}) {
            const std::string text = ExactDecimal(candidate);
            float back = 0.0f;
            if (LevelText::ParseDecimalFloat(text, back) && back / 1000.0f == seconds) {
                return text;
            }
        }
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, -INFINITY);
    }
    return ExactDecimal(product);
}

// Every piece is followed by a space, the last one too: three disks give "1 2 3 ".
void Append(std::string& list, const std::string& piece) {
    list += piece;
    list += ' ';
}

}  // namespace

// Reads every bundled level once, as the name stored inside the level, not the file's name, is the
// key. Entries that cannot be used are passed over, and their songs then count as not bundled.
LevelEditorFiles::LevelEditorFiles(fs::path assetsDir, fs::path dataDir)
    : _assetsDir(std::move(assetsDir)), _dataDir(std::move(dataDir)) {
    const JsonResult<nlohmann::json> catalogue =
        JsonText::Parse(ReadText(_assetsDir / CatalogueFile::FileName));
    if (!catalogue || !catalogue->is_object() || !catalogue->contains("songs") ||
        !(*catalogue)["songs"].is_array()) {
        return;  // the catalogue's own loader says what is wrong with it
    }
    for (const nlohmann::json& entry : (*catalogue)["songs"]) {
        if (!entry.is_string()) {
            continue;
        }
        const fs::path file = _assetsDir / entry.get<std::string>();
        if (LevelReadResult level = LevelAsset::ReadFile(file)) {
            // emplace keeps the first file when two levels share a name, in line with look-ups by
            // name that take the first record.
            _bundled.emplace(level->Name, file);
        }
    }
}

// An empty path means the song is not bundled; the other methods use this as their test.
fs::path LevelEditorFiles::BundledFile(const std::string& levelName) const {
    const auto found = _bundled.find(levelName);
    return found == _bundled.end() ? fs::path() : found->second;
}

// Letters and digits of the name, the rest as single dashes.
std::string LevelEditorFiles::Slug(const std::string& levelName) {
    // "  Ion  Drift!" becomes "ion-drift": leading symbols add nothing, a run of them adds one
    // dash, and a dash at the end is removed. A name with no letter or digit gives "level". The
    // characters are taken as unsigned because isalnum is undefined for negative values.
    std::string stem;
    for (unsigned char c : levelName) {
        if (std::isalnum(c)) {
            stem += static_cast<char>(std::tolower(c));
        } else if (!stem.empty() && stem.back() != '-') {
            stem += '-';
        }
    }
    while (!stem.empty() && stem.back() == '-') {
        stem.pop_back();
    }
    return stem.empty() ? "level" : stem;
}

// A bundled song keeps the stem of its own file. Other songs get a folder, slug and hash, so the
// result may hold a subfolder.
fs::path LevelEditorFiles::FileKey(const std::string& levelName) const {
    const fs::path bundled = BundledFile(levelName);
    if (!bundled.empty()) {
        return bundled.stem();
    }
    // Names are unique in the catalogue, their slugs are not ("ion-drift" and "Ion Drift"):
    // the name's own hash keeps each song's file its own, in a folder of their own.
    uint32_t hash = 2166136261u;
    for (unsigned char c : levelName) {
        // The hash is part of file names on disk: changing its numbers or the order of its steps
        // would leave copies already saved under names that are no longer looked up. Unsigned
        // arithmetic wraps on overflow, which is well defined.
        hash = (hash ^ c) * 16777619u;
    }
    return fs::path(OwnSongsFolder) / fmt::format("{}-{:08x}", Slug(levelName), hash);
}

fs::path LevelEditorFiles::CopyFile(const std::string& levelName) const {
    // The ending is added as text because replace_extension would take the end of a stem such as
    // "v1.2" for an extension and drop it.
    return _dataDir / "levels" / (FileKey(levelName).string() + ".json");
}

fs::path LevelEditorFiles::ExportFile(const std::string& levelName) const {
    return _dataDir / "levels" / (FileKey(levelName).string() + ".exchange.json");
}

// Empty for a bundled song, which has no earlier place to look in.
fs::path LevelEditorFiles::EarlierCopyFile(const std::string& levelName) const {
    if (!BundledFile(levelName).empty()) {
        return {};
    }
    return _dataDir / "levels" / (Slug(levelName) + ".json");
}

// Works on a copy and leaves `level` as it was. The lists are emptied first because Append only
// adds. Each disk then adds one entry to every list, so the same position in all eight lists
// describes the same disk.
NewLevelData LevelEditorFiles::WithListsFromDisks(const NewLevelData& level) {
    NewLevelData saved = level;
    saved.allDiskTypeData.clear();
    saved.allDiskColorData.clear();
    saved.allSupplyNumberData.clear();
    saved.allSupplySpaceData.clear();
    saved.allRotationData.clear();
    saved.allRotationSpeedData.clear();
    saved.allAngleAreaData.clear();
    saved.allTimeStampData.clear();
    for (const NewDiskData& disk : level.allDiskData) {
        Append(saved.allDiskTypeData, std::to_string(disk.type));
        Append(saved.allDiskColorData, std::to_string(disk.color));
        Append(saved.allSupplyNumberData, std::to_string(disk.supplyNumber));
        Append(saved.allSupplySpaceData, std::to_string(disk.supplySpace));
        Append(saved.allRotationData, ExactDecimal(disk.rotation));
        Append(saved.allRotationSpeedData, ExactDecimal(disk.rotationIndex));
        Append(saved.allAngleAreaData, std::to_string(disk.areaAngle));
        // The list holds milliseconds while the disk holds seconds.
        Append(saved.allTimeStampData, ExactMilliseconds(disk.timeStamp));
    }
    return saved;
}

// Writes the text to a ".part" file next to the target and renames it over the target once
// complete, so a write that fails midway leaves the earlier file whole. An empty result means
// success.
LevelDataResult LevelEditorFiles::WriteFile(const fs::path& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        return {"Cannot make the folder " + path.parent_path().string() + ": " + error.message()};
    }
    fs::path part = path;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed before the test, so that a failure to write out buffered text, as on a full
        // disk, shows in the stream's state. The block then closes the file before it is renamed.
        out.flush();
        if (!out) {
            fs::remove(part, error);
            return {"Cannot write " + part.string()};
        }
    }
    fs::rename(part, path, error);
    if (error) {
        fs::remove(part, error);
        return {"Cannot write " + path.string() + ": " + error.message()};
    }
    return {};
}

namespace {

// Takes over the level's timing, spacing and disk data only. The record's name and its other
// fields stay, so a new field that belongs to the level must be added here to be carried across.
void TakeLevel(NewLevelData& record, NewLevelData&& from) {
    record.NoteTime = from.NoteTime;
    record.sameSupplySpace = from.sameSupplySpace;
    record.sameSupplyNumber = from.sameSupplyNumber;
    record.allDiskData = std::move(from.allDiskData);
    record.allDiskTypeData = std::move(from.allDiskTypeData);
    record.allDiskColorData = std::move(from.allDiskColorData);
    record.allSupplyNumberData = std::move(from.allSupplyNumberData);
    record.allSupplySpaceData = std::move(from.allSupplySpaceData);
    record.allRotationData = std::move(from.allRotationData);
    record.allRotationSpeedData = std::move(from.allRotationSpeedData);
    record.allAngleAreaData = std::move(from.allAngleAreaData);
    record.allTimeStampData = std::move(from.allTimeStampData);
}

std::string Joined(const std::vector<LevelProblem>& problems) {
    std::string text;
    for (const LevelProblem& problem : problems) {
        // Warnings are left out: the text explains a refusal, and only errors cause one.
        if (problem.isError()) {
            text += (text.empty() ? "" : "; ") + problem.message;
        }
    }
    return text;
}

}  // namespace

// The record is changed only after every check has passed, so whenever this returns false it still
// holds the level it had.
bool LevelEditorFiles::AdoptSavedCopy(NewLevelData& record) const {
    fs::path copy = CopyFile(record.Name);
    std::error_code error;
    const bool earlier = !fs::exists(copy, error);
    if (earlier) {
        // A copy saved before the song had a file of its own is taken when it is this
        // song's (that file may be another song's); the next save goes to the song's own.
        copy = EarlierCopyFile(record.Name);
        if (copy.empty() || !fs::exists(copy, error)) {
            return false;
        }
    }
    LevelReadResult saved = LevelAsset::ReadFile(copy);
    // Silent, unlike the checks below: the earlier file name came from the slug alone, so finding
    // another song's level there is expected and no error.
    if (earlier && (!saved || saved->Name != record.Name)) {
        return false;
    }
    if (!saved) {
        // A broken copy is left as it is; the bundled level is played instead.
        Log::Error("The saved copy " + copy.string() + " is not used: " + saved.error);
        return false;
    }
    if (saved->Name != record.Name) {
        Log::Error("The saved copy " + copy.string() + " is of \"" + saved->Name + "\", not of \"" +
                   record.Name + "\"; it is not used");
        return false;
    }
    std::vector<LevelProblem> problems = LevelChecks::CheckStoredList(*saved);
    const std::vector<LevelProblem> play = LevelChecks::Check(*saved);
    problems.insert(problems.end(), play.begin(), play.end());
    LevelChecks::Log(copy.string(), problems);
    // Warnings alone do not keep a copy from being used.
    if (LevelChecks::HasErrors(problems)) {
        Log::Error("The saved copy " + copy.string() + " is not used (" + Joined(problems) +
                   "); \"" + record.Name + "\" plays the level it came with");
        return false;
    }
    TakeLevel(record, std::move(*saved));
    // Set after TakeLevel, which does not touch this field; TakeBundled clears it again.
    record.editedCopy = copy.string();
    Log::Info("Playing the edited level of \"" + record.Name + "\" saved in " + copy.string() +
              " (" + std::to_string(record.allDiskData.size()) + " disks)");
    return true;
}

// Reads the bundled file afresh, since the index holds only paths. If that fails, the record keeps
// its current level and its note of the edited copy.
LevelDataResult LevelEditorFiles::TakeBundled(NewLevelData& record) const {
    const fs::path bundled = BundledFile(record.Name);
    if (bundled.empty()) {
        return {"\"" + record.Name + "\" is not a bundled level"};
    }
    LevelReadResult level = LevelAsset::ReadFile(bundled);
    if (!level) {
        return {level.error};
    }
    TakeLevel(record, std::move(*level));
    record.editedCopy.clear();
    return {};
}

LevelDataResult LevelEditorFiles::RemoveCopy(const std::string& levelName) const {
    for (const fs::path& copy : {CopyFile(levelName), EarlierCopyFile(levelName)}) {
        std::error_code error;
        // A copy that does not exist is no failure, so removing one that was never saved succeeds.
        if (!copy.empty() && fs::exists(copy, error) && !fs::remove(copy, error)) {
            return {"Cannot delete " + copy.string() + ": " + error.message()};
        }
    }
    return {};
}

}  // namespace orbitune
