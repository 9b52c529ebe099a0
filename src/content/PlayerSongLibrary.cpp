#include "content/PlayerSongLibrary.h"

#include "data/LevelAsset.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Utf8.h"
#include "platform/io/ContentUrl.h"
#include "platform/io/LocalFile.h"
#include "platform/media/SongTags.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>

namespace orbitune {

namespace fs = std::filesystem;

namespace {

constexpr const char* ListFile = "library.json";

// FNV-1a over the whole file: the same song gives the same name on every launch.
std::string ContentId(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 0x100000001b3ULL;
    }
    return fmt::format("{:016x}", hash);
}

// Written beside the target and renamed over it, so a failed write leaves the old file.
bool WriteAtomically(const fs::path& path, std::string_view bytes, std::string& error) {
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
    const std::string base =
        wanted.empty() ? std::string(PlayerSongLibrary::DefaultSongName) : wanted;
    std::string name = base;
    for (int n = 2; isTaken(name); ++n) {
        name = fmt::format("{} ({})", base, n);
    }
    return name;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// U+0080 to U+009F, written in UTF-8 as C2 80 to C2 9F.
bool IsC1Control(const std::string& text, size_t at) {
    return static_cast<unsigned char>(text[at]) == 0xc2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9f;
}

// A song's MP3 kept in the folder is named by a plain file name.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The file name at the end of a "file://" address, or empty.
std::string FileNameOfFileUrl(const std::string& url) {
    if (url.rfind("file://", 0) != 0) {
        return {};
    }
    const size_t slash = url.find_last_of('/');
    return url.substr(slash + 1);
}

// "64.0 MB", in units of 2^20 bytes as the limits are set.
std::string Megabytes(std::int64_t bytes) {
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

// "<hash>-<difficulty>.json" (and "<hash>-<difficulty>.mp3" of older levels): the song's
// part, shared by its levels at every difficulty. Any other name is a song of its own.
std::string SongIdOf(const std::string& fileName) {
    const std::string stem = fs::path(fileName).stem().string();
    const size_t dash = stem.rfind('-');
    if (dash == std::string::npos || !ParseLevelDifficulty(stem.substr(dash + 1))) {
        return stem;
    }
    return stem.substr(0, dash);
}

// The difficulty a level file is named for.
std::optional<LevelDifficulty> DifficultyOfFile(const std::string& levelFile) {
    const std::string stem = fs::path(levelFile).stem().string();
    const size_t dash = stem.rfind('-');
    return dash == std::string::npos ? std::nullopt : ParseLevelDifficulty(stem.substr(dash + 1));
}

// Titles and artists are cut to a length the shop can show.
std::string TagText(const std::string& text) {
    constexpr size_t Longest = 80;
    std::string cleaned = PlayerSongLibrary::CleanName(text);
    if (cleaned.size() > Longest) {
        size_t cut = Longest;
        while (cut > 0 && (static_cast<unsigned char>(cleaned[cut]) & 0xc0) == 0x80) {
            --cut;
        }
        cleaned.resize(cut);
    }
    return cleaned;
}

PlayerSongLibrary::AddResult Failed(std::string error) {
    Log::Error(error);
    return PlayerSongLibrary::AddResult{std::nullopt, std::move(error), false, {}};
}

}  // namespace

PlayerSongLibrary::PlayerSongLibrary(fs::path dataDir) : _folder(std::move(dataDir) / "songs") {}

std::string PlayerSongLibrary::CleanName(const std::string& raw) {
    // A file's name is bytes: what is not UTF-8 would break the song list's file.
    const std::string name = Utf8::Repaired(raw);
    // Control characters (a newline in a file's name) become spaces; runs of spaces one.
    std::string cleaned;
    for (size_t at = 0; at < name.size(); ++at) {
        const bool control =
            IsControl(static_cast<unsigned char>(name[at])) || IsC1Control(name, at);
        if (IsC1Control(name, at)) {
            ++at;
        }
        const char c = control ? ' ' : name[at];
        if (c == ' ' && (cleaned.empty() || cleaned.back() == ' ')) {
            continue;
        }
        cleaned += c;
    }
    while (!cleaned.empty() && cleaned.back() == ' ') {
        cleaned.pop_back();
    }
    // "." and ".." name no song ("..mp3" would give one).
    if (cleaned.find_first_not_of(". ") == std::string::npos) {
        return {};
    }
    return cleaned;
}

std::vector<std::string> PlayerSongLibrary::FilesInFolder() const {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code overload a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(_folder, ec)) {
        if (entry.path().extension() == ".json" && entry.path().filename() != ListFile) {
            files.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified; sorting makes the fallback list the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> PlayerSongLibrary::ListedFiles() const {
    std::vector<std::string> files;
    const fs::path list = _folder / ListFile;
    std::error_code ec;
    // No list file means that no song was added yet, so the result is empty. Only a list that
    // exists but cannot be used falls back to the folder.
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
        // "a.json" equals its own file name and is kept, while "../a.json" has the file name
        // "a.json", differs from the entry and is skipped.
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
    std::vector<std::string> songs;
    for (const std::string& file : ListedFiles()) {
        // Lists written before a song had one entry may name it at two difficulties.
        if (std::find(songs.begin(), songs.end(), SongIdOf(file)) != songs.end()) {
            continue;
        }
        LevelReadResult read = LevelAsset::ReadFile(_folder / file);
        if (!read) {
            continue;
        }
        if (read->Clip_Link.empty()) {
            read->Clip_Link = read->Audio_Link;
        }
        Migrate(*read, file);
        if (!ResolveSongFile(*read)) {
            continue;
        }
        songs.push_back(SongIdOf(file));
        levels.push_back(std::move(*read));
    }
    return levels;
}

// Levels kept before songs were named relative to the folder carry the MP3's absolute
// "file://" address, which breaks when the data folder moves: the file's name is kept
// instead, and the level file rewritten. Names kept before they were cleaned are cleaned.
void PlayerSongLibrary::Migrate(NewLevelData& level, const std::string& levelFile) const {
    bool changed = false;
    if (const std::string name = FileNameOfFileUrl(level.Audio_Link); !name.empty()) {
        level.Audio_Link = name;
        level.Clip_Link = name;
        changed = true;
    }
    if (const std::string cleaned = CleanName(level.Name); cleaned != level.Name) {
        level.Name = cleaned.empty() ? std::string(DefaultSongName) : cleaned;
        changed = true;
    }
    if (!changed) {
        return;
    }
    std::string error;
    if (!WriteAtomically(_folder / levelFile, LevelAsset::Write(level), error)) {
        // Still playable in this session; the next launch tries again.
        Log::Warning("Your song \"" + level.Name + "\" could not be updated: " + error);
    } else {
        Log::Info("Your song \"" + level.Name + "\" is now kept relative to its folder");
    }
}

// The level names its MP3 by a file name in the folder; the game loads it by its address.
bool PlayerSongLibrary::ResolveSongFile(NewLevelData& level) const {
    const std::string name = level.Audio_Link;
    std::error_code ec;
    if (!IsPlainFileName(name) || IsAbsoluteUrl(name)) {
        Log::Error("Your song \"" + level.Name + "\" names its sound as \"" + name +
                   "\", not a file of " + _folder.string() + "; it is left out");
        return false;
    }
    if (!fs::is_regular_file(_folder / name, ec)) {
        Log::Error("Your song \"" + level.Name + "\" is left out: its sound " +
                   (_folder / name).string() + " is missing");
        return false;
    }
    level.Audio_Link = SongUrl(name);
    level.Clip_Link = level.Audio_Link;
    ResolveCover(level);
    return true;
}

// A cover is a plain file of the folder; a missing one leaves the song without (the shop
// draws one for it).
void PlayerSongLibrary::ResolveCover(NewLevelData& level) const {
    const std::string name = level.Image_Link;
    if (name.empty() || IsAbsoluteUrl(name)) {
        return;
    }
    std::error_code ec;
    if (!IsPlainFileName(name) || !fs::is_regular_file(_folder / name, ec)) {
        Log::Warning("Your song \"" + level.Name + "\" has lost its cover " + name);
        level.Image_Link.clear();
        return;
    }
    level.Image_Link = SongUrl(name);
}

std::string PlayerSongLibrary::SongUrl(const std::string& fileName) const {
    return FileUrlForFolder(_folder) + fileName;
}

PlayerSongLibrary::AddResult PlayerSongLibrary::Add(const fs::path& mp3, LevelDifficulty difficulty,
                                                    const std::vector<std::string>& takenNames,
                                                    DecodeLimits limits, std::int64_t maxBytes) {
    // A song the game could not load is not kept: the size is checked before it is read.
    const std::int64_t limit = maxBytes > 0 ? maxBytes : DefaultMaxBytes;
    const std::atomic<bool> never{false};
    LocalFile::Result read = LocalFile::ReadFile(mp3, limit, never);
    if (read.tooLarge) {
        std::error_code ec;
        return Failed(fmt::format("Your song {} is {}, more than the limit of {}", mp3.string(),
                                  Megabytes(static_cast<std::int64_t>(fs::file_size(mp3, ec))),
                                  Megabytes(limit)));
    }
    if (!read.ok) {
        return Failed("Your song " + mp3.string() + " " + read.error);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(read.bytes.data()),
                                 read.bytes.size());
    const std::string songId = ContentId(bytes);
    const std::string levelFile = songId + "-" + LevelDifficultyName(difficulty) + ".json";
    std::vector<std::string> files = ListedFiles();
    // One entry per song: the same song at another difficulty takes its place in the list.
    const auto entry = std::find_if(files.begin(), files.end(), [&songId](const std::string& f) {
        return SongIdOf(f) == songId;
    });
    std::string replacedName;
    if (entry != files.end() && *entry != levelFile) {
        if (LevelReadResult earlier = LevelAsset::ReadFile(_folder / *entry)) {
            replacedName = earlier->Name;
        }
    }
    if (std::optional<NewLevelData> kept = KeptLevel(levelFile, mp3)) {
        if (entry == files.end()) {
            files.push_back(levelFile);
        } else {
            *entry = levelFile;
        }
        std::string error;
        WriteList(files, error);
        Log::Info("Your song \"" + kept->Name + "\" was made before; its level is reused");
        return AddResult{std::move(*kept), {}, true, replacedName};
    }

    const SongTags tags = SongTags::Read(read.bytes, mp3.filename().string());
    for (const std::string& problem : tags.problems) {
        Log::Warning(problem);
    }
    std::vector<std::string> taken = takenNames;
    std::erase(taken, replacedName);
    MusicLevelOptions options;
    options.difficulty = difficulty;
    const std::string title = TagText(tags.title);
    options.name = UniqueName(title.empty() ? CleanName(mp3.stem().string()) : title, taken);
    const std::string artist = TagText(tags.artist);
    options.artist = artist.empty() ? "Your music" : artist;
    options.decodeLimits = limits;
    std::error_code ec;
    fs::create_directories(_folder, ec);
    if (ec) {
        return Failed("Your songs' folder " + _folder.string() +
                      " cannot be made: " + ec.message());
    }
    // The song's bytes and cover are kept once, whatever its difficulty. The copy is written
    // first, so the analysis can take the bytes (a long song is then in memory once).
    const std::string songFile = songId + ".mp3";
    const bool songIsNew = !fs::exists(_folder / songFile, ec);
    std::string error;
    if (songIsNew && !WriteAtomically(_folder / songFile, bytes, error)) {
        return Failed("Your song cannot be kept: " + error);
    }
    MusicLevelResult made =
        MusicLevelDesigner::FromMp3(std::move(read.bytes), mp3.string(), options);
    if (!made) {
        if (songIsNew) {
            fs::remove(_folder / songFile, ec);
        }
        return Failed("No level could be made from " + mp3.string() + ": " + made.error);
    }
    NewLevelData level = std::move(*made.level);
    // Kept by its name in the folder, so the data folder may move; the shop's preview plays
    // the song itself.
    level.Audio_Link = songFile;
    level.Clip_Link = songFile;
    if (!tags.cover.empty()) {
        const std::string coverFile = songId + "." + tags.coverExtension;
        const std::string_view cover(reinterpret_cast<const char*>(tags.cover.data()),
                                     tags.cover.size());
        if (WriteAtomically(_folder / coverFile, cover, error)) {
            level.Image_Link = coverFile;
        } else {
            Log::Warning("The cover of your song \"" + level.Name + "\" cannot be kept: " + error);
        }
    }
    if (!WriteAtomically(_folder / levelFile, LevelAsset::Write(level), error)) {
        return Failed("Your song cannot be kept: " + error);
    }
    if (entry == files.end()) {
        files.push_back(levelFile);
    } else {
        *entry = levelFile;
    }
    if (!WriteList(files, error)) {
        return Failed("Your songs' list cannot be written: " + error);
    }
    ResolveSongFile(level);
    Log::Info(fmt::format("Your song \"{}\" has a level of {} disks ({})", level.Name,
                          level.allDiskData.size(), LevelDifficultyName(difficulty)));
    return AddResult{std::move(level), {}, false, replacedName};
}

std::filesystem::path PlayerSongLibrary::SongFileOf(const NewLevelData& level) const {
    const std::string prefix = SongUrl("");
    if (!level.Audio_Link.starts_with(prefix)) {
        return {};
    }
    const std::string name = level.Audio_Link.substr(prefix.size());
    std::error_code ec;
    if (!IsPlainFileName(name) || !fs::is_regular_file(_folder / name, ec)) {
        return {};
    }
    return _folder / name;
}

std::optional<LevelDifficulty> PlayerSongLibrary::DifficultyOf(const NewLevelData& level) const {
    const fs::path song = SongFileOf(level);
    if (song.empty()) {
        return std::nullopt;
    }
    const std::string id = SongIdOf(song.filename().string());
    for (const std::string& file : ListedFiles()) {
        if (SongIdOf(file) == id) {
            return DifficultyOfFile(file);
        }
    }
    return std::nullopt;
}

// The level kept from an earlier add of the same song at the same difficulty, if usable.
std::optional<NewLevelData> PlayerSongLibrary::KeptLevel(const std::string& levelFile,
                                                         const fs::path& mp3) const {
    const fs::path levelPath = _folder / levelFile;
    std::error_code ec;
    if (!fs::exists(levelPath, ec)) {
        return std::nullopt;
    }
    LevelReadResult kept = LevelAsset::ReadFile(levelPath);
    if (kept) {
        Migrate(*kept, levelFile);
    }
    if (kept && ResolveSongFile(*kept)) {
        return std::move(*kept);
    }
    Log::Warning("The kept level of " + mp3.string() + " is broken; it is made again");
    return std::nullopt;
}

}  // namespace orbitune
