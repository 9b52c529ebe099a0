/*
 * Fills two kinds of label by polling: the current song's board, and the world best of one shop
 * item. Both find their Text in Awake and rewrite it on each Update from what LeaderboardClient
 * holds at that moment, so a newly arrived score needs no notification. With the client off or the
 * catalogue not there, the text is empty.
 */
#include "ui/LeaderboardText.h"

#include "content/Loader.h"
#include "content/SongsDataUpdater.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/Text.h"
#include "services/LeaderboardClient.h"
#include "ui/SongShop_Button.h"

#include <fmt/format.h>

namespace orbitune {

namespace {

// A player as a board shows them: the start of the anonymous id.
std::string ShortName(const std::string& player, std::string_view me) {
    return player == me ? "YOU" : player.substr(0, 6);
}

}  // namespace

std::string LeaderboardText::Format(const SongBoard& board, std::string_view me) {
    std::string text = "WORLDWIDE TOP 10";
    for (const LeaderboardLine& line : board.top) {
        // The widths are minimums: a rank is padded to 3, a name to 8 and a score to 6, and a
        // longer score is not cut.
        text +=
            fmt::format("\n{:>3}.  {:<8} {:>6}", line.rank, ShortName(line.player, me), line.score);
    }
    // The player's own rank is a separate field of the board, so it can be shown for a rank
    // outside the listed lines.
    if (board.mine) {
        text += fmt::format("\nYOUR RANK {} OF {}", board.mine->rank, board.players);
    }
    return text;
}

void LeaderboardText::Awake() {
    boardText = gameObject().GetComponent<Text>();
}

void LeaderboardText::Update() {
    const LeaderboardClient* client = LeaderboardClient::Instance;
    if (!boardText) {
        return;
    }
    // Checked before the lookup below, so the current song's name is asked for only with a filled
    // catalogue.
    if (!client || !client->enabled() || !SongsDataUpdater::Instance ||
        SongsDataUpdater::Instance->allLevelData.empty()) {
        boardText->text.clear();
        return;
    }
    const SongBoard* board = client->Board(Loader::CurrentSongName());
    if (board) {
        boardText->text = Format(*board, client->playerId());
    } else {
        boardText->text = client->queued() > 0 ? "WORLDWIDE TOP 10\nsending your run..."
                                               : "WORLDWIDE TOP 10\nnot heard yet";
    }
}

void LeaderboardText::RemapReferences(const CloneMap& map) {
    boardText = map.Remap(boardText);
}

void WorldBestText::Awake() {
    bestText = gameObject().GetComponent<Text>();
}

void WorldBestText::Update() {
    const LeaderboardClient* client = LeaderboardClient::Instance;
    const SongShop_Button* item = gameObject().GetComponentInParent<SongShop_Button>();
    const SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    if (!bestText) {
        return;
    }
    std::optional<int> best;
    // Both ends of the index are checked before it is used: with 5 songs only 0 to 4 pass. A
    // negative one must be refused before the cast, which would make it a huge unsigned number.
    if (client && client->enabled() && item && catalogue && item->index >= 0 &&
        static_cast<size_t>(item->index) < catalogue->allLevelData.size()) {
        best = client->WorldBest(catalogue->allLevelData[static_cast<size_t>(item->index)].Name);
    }
    bestText->text = best ? fmt::format("WORLD BEST {}", *best) : std::string();
}

void WorldBestText::RemapReferences(const CloneMap& map) {
    bestText = map.Remap(bestText);
}

}  // namespace orbitune
