/*
 * Turns an MP3 path into a catalogue record while the game runs. Import and ChangeDifficulty both
 * go through Start, which either refuses or sets _busy and launches the MakeLevel coroutine. The
 * library does the slow work on a background task; the coroutine then resumes and AddToCatalogue
 * appends the record, or Replace overwrites an earlier one in place. A started run ends in Finish,
 * which clears _busy and raises onFinished, while refusals raise that event directly. The worker
 * gets only copies, so catalogue, scene and preferences are touched outside it.
 */
#include "ui/PlayerSongImporter.h"

#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "gameplay/LevelGenerator.h"
#include "platform/BackgroundTask.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/SingleInstance.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/media/AudioDecoder.h"
#include "ui/SongShop_Button.h"
#include "ui/SongsShop.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

namespace orbitune {

namespace fs = std::filesystem;

namespace {

// Case is folded first, so "Song.MP3" passes too. The lambda takes unsigned char because
// std::tolower is undefined for negative values, which a plain char can hold for a non-ASCII byte.
bool HasMp3Extension(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp3";
}

}  // namespace

std::string PlayerSongImporter::ShownName(const std::string& path) {
    // "music/song.mp3/" names song.mp3 as much as "music/song.mp3" does.
    fs::path file(path);
    // A trailing slash leaves filename() empty, so "music/song.mp3/" steps up once to
    // "music/song.mp3". A bare root such as "/" is its own parent; without the has_relative_path
    // test the loop would not end.
    while (!file.empty() && file.filename().empty() && file.has_relative_path()) {
        file = file.parent_path();
    }
    // A newline in a file's name is no line break on screen.
    const std::string name = PlayerSongLibrary::CleanName(file.filename().string());
    return name.empty() ? PlayerSongLibrary::CleanName(path) : name;
}

std::string PlayerSongImporter::PlayerMessage(std::string message, const std::string& path) {
    const std::string shown = ShownName(path);
    // An empty path would match at every position, so it has to leave before the loop.
    if (path.empty() || path == shown) {
        return message;
    }
    // The search resumes after the inserted name, so text just put in is not matched again.
    for (size_t at = message.find(path); at != std::string::npos;
         at = message.find(path, at + shown.size())) {
        message.replace(at, path.size(), shown);
    }
    return message;
}

// Defined here, where BackgroundTask is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
PlayerSongImporter::PlayerSongImporter() = default;
PlayerSongImporter::~PlayerSongImporter() = default;

void PlayerSongImporter::Awake() {
    ClaimSingleInstance(Instance, this);
}

void PlayerSongImporter::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

bool PlayerSongImporter::Import(const std::string& path) {
    return Start(path, difficulty);
}

bool PlayerSongImporter::ChangeDifficulty(const NewLevelData& record, LevelDifficulty wanted) {
    const std::filesystem::path song =
        dataDir.empty() ? std::filesystem::path() : PlayerSongLibrary(dataDir).SongFileOf(record);
    // Start is not reached on this branch, so onFinished is raised here to keep the rule that
    // false comes with an outcome. An empty dataDir ends here too, since song is then empty.
    if (song.empty()) {
        Outcome refused;
        refused.message = fmt::format("\"{}\" is not one of your songs.", record.Name);
        Log::Error("The difficulty of \"" + record.Name + "\" cannot change: " + refused.message);
        onFinished.Invoke(refused);
        return false;
    }
    Log::Info(fmt::format("Your song \"{}\" is made again at {}", record.Name,
                          LevelDifficultyName(wanted)));
    // The kept file takes the same steps as a new one. When the library reports a replacedName,
    // the new record goes into the old one's place through Replace.
    return Start(song.string(), wanted);
}

std::optional<LevelDifficulty> PlayerSongImporter::DifficultyOf(const NewLevelData& record) const {
    if (dataDir.empty()) {
        return std::nullopt;
    }
    return PlayerSongLibrary(dataDir).DifficultyOf(record);
}

bool PlayerSongImporter::Start(const std::string& path, LevelDifficulty chosen) {
    Outcome refused;
    // An empty refused.message means no objection. The extension is tested on the shown name
    // because "song.mp3/" as given has none.
    if (_busy) {
        refused.message = "Still making the level of the last song; drop this one again then.";
    } else if (dataDir.empty()) {
        refused.message = "Songs cannot be kept: there is no folder for your data.";
    } else if (!HasMp3Extension(ShownName(path))) {
        refused.message = fmt::format("\"{}\" is not an MP3 file.", ShownName(path));
    }
    if (!refused.message.empty()) {
        Log::Error(fmt::format("Your song {} is not added: {}", path, refused.message));
        onFinished.Invoke(refused);
        return false;
    }
    // Set before onStarted is raised, so a listener that calls Import from there is refused
    // instead of starting a second run.
    _busy = true;
    Log::Info("Making a level from your song " + path);
    onStarted.Invoke(ShownName(path));
    StartCoroutine(MakeLevel(path, chosen));
    return true;
}

// The parameters are taken by value: the coroutine can outlive the call to Start, whose path is
// only a reference to the caller's string.
Routine PlayerSongImporter::MakeLevel(std::string path, LevelDifficulty chosen) {
    if (!_task) {
        _task = std::make_unique<BackgroundTask>();
    }
    // The names are copied before the work is handed over, so the worker does not read
    // allLevelData while the game may be changing it.
    std::vector<std::string> taken;
    for (const NewLevelData& record : SongsDataUpdater::Instance->allLevelData) {
        taken.push_back(record.Name);
    }
    PlayerSongLibrary library(dataDir);
    // A song larger than the game loads is refused before it is read.
    const std::int64_t maxBytes =
        SettingKeys::DownloadLimit(engine(), SettingKeys::HttpMaxSongBytes);
    // An exception on the worker becomes a failed result, so the coroutine still reaches Finish
    // and _busy is cleared.
    const AsyncOp<PlayerSongLibrary::AddResult> made = _task->Run<PlayerSongLibrary::AddResult>(
        [library, path, chosen, taken, maxBytes]() mutable {
            try {
                // Kept compressed, a song of any length fits: no cap on its decoded length.
                return library.Add(path, chosen, taken, {}, maxBytes);
            } catch (const std::exception& e) {
                PlayerSongLibrary::AddResult failed;
                failed.error = "No level could be made from " + path + ": " + e.what();
                Log::Error(failed.error);
                return failed;
            }
        },
        engine().dispatcher());
    PlayerSongLibrary::AddResult result = co_await made;
    if (!result.level) {
        Outcome failed;
        failed.message = PlayerMessage(result.error, path);
        Finish(std::move(failed));
        co_return;
    }
    Finish(AddToCatalogue(std::move(*result.level), result.reused, result.replacedName));
}

PlayerSongImporter::Outcome PlayerSongImporter::AddToCatalogue(NewLevelData level, bool reused,
                                                               const std::string& replacedName) {
    Outcome outcome;
    outcome.added = true;
    outcome.reused = reused;
    outcome.songName = level.Name;
    outcome.disks = static_cast<int>(level.allDiskData.size());
    SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    // The library has kept the song, but there is no list to put it in: added goes back to false
    // and position stays -1.
    if (!catalogue) {
        outcome.added = false;
        outcome.message = "The song is kept and comes with the next launch.";
        return outcome;
    }
    // This lookup comes before the one by level.Name: a remade song that kept its name would
    // otherwise count as already present, and its new level would be dropped.
    if (NewLevelData* earlier =
            replacedName.empty() ? nullptr : catalogue->FindByName(replacedName)) {
        return Replace(*earlier, std::move(level), outcome);
    }
    if (NewLevelData* known = catalogue->FindByName(level.Name)) {
        // Added before in this run: it is there already.
        outcome.position = static_cast<int>(known - catalogue->allLevelData.data());
        outcome.message = fmt::format("\"{}\" is in your songs already.", level.Name);
        return outcome;
    }
    // The list may move its records: the level being played is found again by name.
    LevelGenerator* generator = LevelGenerator::Instance;
    // push_back can reallocate the vector and leave currentLevelData dangling, so the name is
    // copied out first and looked up again afterwards. An empty name means there is nothing to
    // restore.
    const std::string current =
        generator && generator->currentLevelData ? generator->currentLevelData->Name : "";
    level.isDataLoaded = true;
    level.isClipLoadedFromLocal = false;
    catalogue->allLevelData.push_back(std::move(level));
    if (!current.empty()) {
        generator->currentLevelData = catalogue->FindByName(current);
    }
    // level has been moved from by now, so the rest reads back() or the values copied into
    // outcome. With 41 records the new position is 40.
    outcome.position = static_cast<int>(catalogue->allLevelData.size()) - 1;
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        prefs->SetInt(PrefKeys::SongOwned(catalogue->allLevelData.back().Name), 1);
    }
    for (SongsShop* shop : gameObject().scene().FindObjectsOfType<SongsShop>(true)) {
        shop->AddPanel(catalogue->allLevelData.back());
    }
    outcome.message = reused ? fmt::format("\"{}\" is back in your songs.", outcome.songName)
                             : fmt::format("\"{}\" is in your songs: {} disks on its beats.",
                                           outcome.songName, outcome.disks);
    return outcome;
}

// The same song at another difficulty: its record and panel keep their place.
PlayerSongImporter::Outcome PlayerSongImporter::Replace(NewLevelData& earlier, NewLevelData level,
                                                        Outcome outcome) {
    SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    // The distance from the first record is the index: the third record gives 2.
    outcome.position = static_cast<int>(&earlier - catalogue->allLevelData.data());
    level.isDataLoaded = true;
    level.isClipLoadedFromLocal = false;
    // Assigning into the existing element leaves the vector's storage where it is, so a pointer to
    // this record, such as the generator's currentLevelData, needs no new lookup.
    earlier = std::move(level);
    for (SongsShop* shop : gameObject().scene().FindObjectsOfType<SongsShop>(true)) {
        if (SongShop_Button* panel = shop->PanelAt(outcome.position)) {
            panel->SetData(earlier);
        }
    }
    outcome.message =
        fmt::format("\"{}\" is now {} disks on its beats.", earlier.Name, outcome.disks);
    return outcome;
}

void PlayerSongImporter::Finish(Outcome outcome) {
    // Cleared before onFinished is raised, so a listener can start the next song straight away.
    _busy = false;
    if (outcome.added) {
        Log::Info(fmt::format("Your song \"{}\" is in the song shop at {}", outcome.songName,
                              outcome.position));
    }
    onFinished.Invoke(outcome);
}

}  // namespace orbitune
