/*
 * Shows a kept replay by writing it to a file and starting the game's program on it as a second
 * process. The public Watch calls pick a replay from the shelf and hand it to the private Watch,
 * which refuses while a window is still running. Update keeps the best button in step with the
 * shelf and, through _wasWatching, notices when the process has ended.
 */
#include "ui/ReplayWatch.h"

#include "content/SongsDataUpdater.h"
#include "gameplay/ReplayShelf.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

namespace orbitune {

void ReplayWatch::Awake() {
    ClaimSingleInstance(Instance, this);
}

void ReplayWatch::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

bool ReplayWatch::WatchLast() {
    const ReplayShelf* shelf = ReplayShelf::Instance;
    return Watch(shelf ? shelf->Last() : std::nullopt, "the last run");
}

bool ReplayWatch::WatchBest(std::string_view songName) {
    const ReplayShelf* shelf = ReplayShelf::Instance;
    return Watch(shelf ? shelf->Best(songName) : std::nullopt,
                 fmt::format("the best run of \"{}\"", songName));
}

bool ReplayWatch::WatchCurrentBest() {
    const NewLevelData* song =
        SongsDataUpdater::Instance ? SongsDataUpdater::Instance->GetCurrentSongData() : nullptr;
    return song && WatchBest(song->Name);
}

bool ReplayWatch::Watch(const std::optional<Replay>& replay, std::string_view what) {
    // Tested before the write because each replay goes to the same watch.otr, which must not be
    // replaced under a running window.
    if (watching()) {
        return false;
    }
    if (!replay) {
        Log::Warning(fmt::format("There is no replay of {} to watch", what));
        return false;
    }
    const std::filesystem::path file = std::filesystem::path(dataDir) / "watch.otr";
    {
        // The inner block closes the stream before the program starts. A failed open, write or
        // flush leaves the stream in a failed state, so the one test after flush covers all three.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const std::string bytes = replay->Encode();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            Log::Error("The replay to watch could not be written to " + file.string());
            return false;
        }
    }
    std::vector<std::string> arguments = sharedArguments;
    arguments.insert(arguments.end(), {"--replay", file.string(), "--data-dir", dataDir});
    std::string error;
    if (!_window.Start(program, arguments, error)) {
        Log::Error(fmt::format("The replay of {} could not be shown: {}", what, error));
        return false;
    }
    Log::Info(fmt::format("Watching the replay of {} (score {})", what,
                          replay->claim ? replay->claim->score : 0));
    _wasWatching = true;
    return true;
}

void ReplayWatch::Update() {
    if (bestButton) {
        const NewLevelData* song =
            SongsDataUpdater::Instance ? SongsDataUpdater::Instance->GetCurrentSongData() : nullptr;
        const ReplayShelf* shelf = ReplayShelf::Instance;
        // A negative score means no kept run, so a best of 0 still shows the button.
        const bool kept = song && shelf && shelf->BestScore(song->Name) >= 0;
        if (bestButton->activeSelf() != kept) {
            bestButton->SetActive(kept);
        }
    }
    // Clearing the flag makes this log once per window; -1 is logged when there is no exit status.
    if (_wasWatching && !watching()) {
        _wasWatching = false;
        Log::Info(fmt::format("The replay's window closed (status {})",
                              _window.exitStatus().value_or(-1)));
    }
}

}  // namespace orbitune
