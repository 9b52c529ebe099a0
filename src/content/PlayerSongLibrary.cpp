#include "content/PlayerSongLibrary.h"

#include "data/LevelAsset.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/io/ContentUrl.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace orbitune {

namespace fs = std::filesystem;

namespace {

constexpr const char* ListFile = "library.json";

// FNV-1a over the whole file: the same song gives the same name on every launch.
std::string ContentId(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 0x100000001b3ULL;
    }
    return fmt::format("{:016x}", hash);
}

std::optional<std::string> ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) {
        return std::nullopt;
    }
    return bytes.str();
}

// Written beside the target and renamed over it, so a failed write leaves the old file.
bool WriteAtomically(const fs::path& path, const std::string& bytes, std::string& error) {
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            error = temporary.string() + " cannot be written";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        error = path.string() + " cannot be written: " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

std::string UniqueName(const std::string& wanted, const std::vector<std::string>& taken) {
    const auto isTaken = [&taken](const std::string& name) {
        return std::find(taken.begin(), taken.end(), name) != taken.end();
    };
    std::string name = wanted.empty() ? std::string("My song") : wanted;
    for (int n = 2; isTaken(name); ++n) {
        name = fmt::format("{} ({})", wanted.empty() ? "My song" : wanted, n);
    }
    return name;
}

PlayerSongLibrary::AddResult Failed(std::string error) {
    Log::Error(error);
    return PlayerSongLibrary::AddResult{std::nullopt, std::move(error), false};
}

}  // namespace

PlayerSongLibrary::PlayerSongLibrary(fs::path dataDir) : _folder(std::move(dataDir) / "songs") {}

std::vector<std::string> PlayerSongLibrary::FilesInFolder() const {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(_folder, ec)) {
        if (entry.path().extension() == ".json" && entry.path().filename() != ListFile) {
            files.push_back(entry.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> PlayerSongLibrary::ListedFiles() const {
    std::vector<std::string> files;
    const fs::path list = _folder / ListFile;
    std::error_code ec;
    if (!fs::exists(list, ec)) {
        return files;
    }
    const JsonResult<nlohmann::json> parsed = JsonText::ParseFile(list);
    if (!parsed || !parsed->is_object() || !parsed->contains("songs") ||
        !(*parsed)["songs"].is_array()) {
        Log::Error(
            fmt::format("Your songs' list {} cannot be read ({}); the songs in its "
                        "folder are listed instead",
                        list.string(), parsed ? "no \"songs\" list" : parsed.error));
        return FilesInFolder();
    }
    for (const auto& entry : (*parsed)["songs"]) {
        // Only plain file names inside the folder.
        if (!entry.is_string()) {
            continue;
        }
        const std::string name = entry.get<std::string>();
        if (fs::path(name).filename().string() == name && name != ".." && name != ".") {
            files.push_back(name);
        }
    }
    return files;
}

bool PlayerSongLibrary::WriteList(const std::vector<std::string>& files, std::string& error) const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["songs"] = files;
    return WriteAtomically(_folder / ListFile, json.dump(2) + "\n", error);
}

std::vector<NewLevelData> PlayerSongLibrary::LoadAll() const {
    std::vector<NewLevelData> levels;
    for (const std::string& file : ListedFiles()) {
        LevelReadResult read = LevelAsset::ReadFile(_folder / file);
        if (read) {
            if (read->Clip_Link.empty()) {
                read->Clip_Link = read->Audio_Link;
            }
            levels.push_back(std::move(*read));
        }
    }
    return levels;
}

PlayerSongLibrary::AddResult PlayerSongLibrary::Add(const fs::path& mp3, LevelDifficulty difficulty,
                                                    const std::vector<std::string>& takenNames,
                                                    DecodeLimits limits) {
    const std::optional<std::string> bytes = ReadBytes(mp3);
    if (!bytes) {
        return Failed("Your song " + mp3.string() + " cannot be read");
    }
    const std::string id = ContentId(*bytes) + "-" + LevelDifficultyName(difficulty);
    const std::string levelFile = id + ".json";
    const fs::path levelPath = _folder / levelFile;
    std::vector<std::string> files = ListedFiles();
    std::error_code ec;
    if (fs::exists(levelPath, ec)) {
        LevelReadResult kept = LevelAsset::ReadFile(levelPath);
        if (kept) {
            if (std::find(files.begin(), files.end(), levelFile) == files.end()) {
                files.push_back(levelFile);
                std::string error;
                WriteList(files, error);
            }
            Log::Info("Your song \"" + kept->Name + "\" was made before; its level is reused");
            return AddResult{std::move(*kept), {}, true};
        }
        Log::Warning("The kept level of " + mp3.string() + " is broken; it is made again");
    }

    MusicLevelOptions options;
    options.difficulty = difficulty;
    options.name = UniqueName(mp3.stem().string(), takenNames);
    options.artist = "Your music";
    options.decodeLimits = limits;
    MusicLevelResult made = MusicLevelDesigner::FromMp3(
        {reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, mp3.string(), options);
    if (!made) {
        return Failed("No level could be made from " + mp3.string() + ": " + made.error);
    }
    fs::create_directories(_folder, ec);
    if (ec) {
        return Failed("Your songs' folder " + _folder.string() +
                      " cannot be made: " + ec.message());
    }
    const fs::path songCopy = _folder / (id + ".mp3");
    NewLevelData level = std::move(*made.level);
    level.Audio_Link = FileUrlForFolder(_folder) + id + ".mp3";
    // The shop's preview plays the song itself.
    level.Clip_Link = level.Audio_Link;
    std::string error;
    if (!WriteAtomically(songCopy, *bytes, error) ||
        !WriteAtomically(levelPath, LevelAsset::Write(level), error)) {
        return Failed("Your song cannot be kept: " + error);
    }
    files.push_back(levelFile);
    if (!WriteList(files, error)) {
        return Failed("Your songs' list cannot be written: " + error);
    }
    Log::Info(fmt::format("Your song \"{}\" has a level of {} disks", level.Name,
                          level.allDiskData.size()));
    return AddResult{std::move(level), {}, false};
}

}  // namespace orbitune
