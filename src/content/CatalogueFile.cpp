/*
 * Reads the list of level paths, loads each level in turn and checks the finished list as a whole.
 * Problems go into one error list shared by the steps of a load, and a bad entry costs only that
 * entry. The list checks run last because they speak of records, whose numbers are settled only
 * once the unreadable songs have dropped out. CheckInvariants can also be called by itself on a
 * list from elsewhere.
 */
#include "content/CatalogueFile.h"

#include "data/LevelAsset.h"
#include "data/LevelChecks.h"
#include "platform/JsonText.h"
#include "platform/Log.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace orbitune {

namespace {

// Positions 0, 2 and 5 give "0, 2, 5".
std::string Joined(const std::vector<size_t>& positions) {
    std::string text;
    for (size_t i = 0; i < positions.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(positions[i]);
    }
    return text;
}

// Judges the path by its text alone, before it is joined to the assets folder. Joining an absolute
// path would replace that folder, and a ".." could climb out of it. Whole parts are compared, so
// "levels/a..b.json" passes while "levels/../x.json" does not.
bool IsInsideAssets(const std::filesystem::path& path) {
    if (path.empty() || path.has_root_name() || path.has_root_directory()) {
        return false;
    }
    for (const auto& part : path) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// None means the file could not be opened or read; an empty file gives an empty text instead.
std::optional<std::string> ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        return std::nullopt;
    }
    return text.str();
}

// Adds to a list owned by the caller, which must outlive this object. Use Error for a problem
// found here and Logged for one whose finder has already logged it; mixing them up logs a problem
// twice or not at all.
class Problems {
  public:
    explicit Problems(std::vector<std::string>& errors) : _errors(errors) {}

    void Error(std::string message) {
        // Logged first, since the next line moves the text away.
        Log::Error(message);
        _errors.push_back(std::move(message));
    }
    // Already logged by the reader that found it.
    void Logged(std::string message) { _errors.push_back(std::move(message)); }

  private:
    std::vector<std::string>& _errors;
};

// The song paths of the catalogue file, or none when the file itself is unusable.
std::optional<nlohmann::json> ReadSongList(const std::filesystem::path& file, Problems& problems) {
    const std::string source = file.string();
    const std::optional<std::string> text = ReadText(file);
    if (!text) {
        problems.Error("Catalogue " + source + ": cannot be read; no songs");
        return std::nullopt;
    }
    JsonResult<nlohmann::json> parsed = JsonText::Parse(*text);
    if (!parsed) {
        problems.Error("Catalogue " + source + ": not valid JSON: " + parsed.error + "; no songs");
        return std::nullopt;
    }
    const nlohmann::json& node = *parsed;
    const nlohmann::json* songs = nullptr;
    std::string error =
        node.is_object() ? LevelJson::ReadArray(node, "songs", songs) : "must be a JSON object";
    if (!error.empty()) {
        problems.Error("Catalogue " + source + ": " + error + "; no songs");
        return std::nullopt;
    }
    // Returned as a copy, because the parsed document ends with this function.
    return *songs;
}

// Gives none when the entry is not a string, leads outside the assets or cannot be read.
// `position` is the place in the file, used only for the messages.
std::optional<NewLevelData> LoadSong(const std::filesystem::path& assetsDir,
                                     const nlohmann::json& entry, size_t position,
                                     Problems& problems) {
    const std::string where = "Catalogue songs[" + std::to_string(position) + "]";
    if (!entry.is_string()) {
        problems.Error(where + ": must be a level path, got " + LevelJson::ValueText(entry));
        return std::nullopt;
    }
    const std::filesystem::path relative(entry.get<std::string>());
    if (!IsInsideAssets(relative)) {
        problems.Error(where + ": \"" + relative.string() + "\" is not a path inside assets/");
        return std::nullopt;
    }
    const std::filesystem::path file = assetsDir / relative;
    LevelReadResult read = LevelAsset::ReadFile(file);
    if (!read) {
        problems.Logged(read.error);
        return std::nullopt;
    }
    // The level tool's checks, in its words; the song keeps its place either way.
    std::vector<LevelProblem> checks = LevelChecks::CheckStoredList(*read);
    const std::vector<LevelProblem> play = LevelChecks::Check(*read);
    checks.insert(checks.end(), play.begin(), play.end());
    // What the checks find is logged but not added to `problems`, so a level with faults in its
    // content does not by itself make the load result not ok.
    LevelChecks::Log(file.string(), checks);
    return std::move(*read);
}

// Gives one text for each shared name, not one for each record. For the names A, B, A it reports A
// once, at record 0, with positions "0, 2". Walking the levels a second time, rather than the map,
// keeps the texts in catalogue order.
std::vector<std::string> DuplicateNames(const std::vector<NewLevelData>& levels) {
    std::map<std::string, std::vector<size_t>> positionsByName;
    for (size_t i = 0; i < levels.size(); ++i) {
        positionsByName[levels[i].Name].push_back(i);
    }
    std::vector<std::string> problems;
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::vector<size_t>& positions = positionsByName[levels[i].Name];
        if (positions.size() > 1 && positions.front() == i) {
            problems.push_back("Catalogue: song name \"" + levels[i].Name +
                               "\" is used by records " + Joined(positions) +
                               "; look-ups by name take record " + std::to_string(i));
        }
    }
    return problems;
}

// Finds the first record that is not offered, then gathers the offered ones behind it. Flags yes,
// no, yes, yes name record 1 as the gap and "2, 3" as the records after it. When all are offered
// the gap lies past the end, and nothing is reported.
std::optional<std::string> OfferedNotFirst(const std::vector<NewLevelData>& levels) {
    size_t firstUnoffered = 0;
    while (firstUnoffered < levels.size() && levels[firstUnoffered].isDataLoaded) {
        ++firstUnoffered;
    }
    std::vector<size_t> offeredLater;
    for (size_t i = firstUnoffered; i < levels.size(); ++i) {
        if (levels[i].isDataLoaded) {
            offeredLater.push_back(i);
        }
    }
    if (offeredLater.empty()) {
        return std::nullopt;
    }
    return "Catalogue: offered songs must be the first records, but record " +
           std::to_string(firstUnoffered) + " is not offered and record(s) " +
           Joined(offeredLater) + " after it are";
}

}  // namespace

namespace CatalogueFile {

CatalogueLoadResult Load(const std::filesystem::path& assetsDir) {
    CatalogueLoadResult result;
    Problems problems(result.errors);
    const std::optional<nlohmann::json> songs = ReadSongList(assetsDir / FileName, problems);
    if (songs) {
        for (size_t i = 0; i < songs->size(); ++i) {
            // `i` counts entries of the file, while a record's number is its place in
            // result.levels. If songs[1] fails, songs[2] becomes record 1, and the texts of the
            // list checks below use that second numbering.
            std::optional<NewLevelData> level = LoadSong(assetsDir, (*songs)[i], i, problems);
            if (level) {
                result.levels.push_back(std::move(*level));
            } else {
                Log::Warning("Catalogue: songs[" + std::to_string(i) +
                             "] left out; the songs after it move up one position");
            }
        }
    }
    for (std::string& problem : CheckInvariants(result.levels)) {
        // CheckInvariants has logged these already, so they are only collected.
        problems.Logged(std::move(problem));
    }
    return result;
}

std::vector<std::string> CheckInvariants(const std::vector<NewLevelData>& levels) {
    std::vector<std::string> problems;
    if (levels.empty()) {
        // An empty list is handled first: none_of holds for it too, and would add a second,
        // misleading text.
        problems.push_back("Catalogue: no songs");
    } else if (std::none_of(levels.begin(), levels.end(),
                            [](const NewLevelData& level) { return level.isDataLoaded; })) {
        problems.push_back("Catalogue: no song is offered (no record has isDataLoaded set)");
    }
    for (std::string& duplicate : DuplicateNames(levels)) {
        problems.push_back(std::move(duplicate));
    }
    if (std::optional<std::string> order = OfferedNotFirst(levels)) {
        problems.push_back(std::move(*order));
    }
    for (const std::string& problem : problems) {
        Log::Error(problem);
    }
    return problems;
}

std::string Write(const std::vector<std::string>& levelPaths) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["songs"] = levelPaths;
    // Bytes that are not valid UTF-8 are replaced; the default handling would throw on them.
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace CatalogueFile

}  // namespace orbitune
