/*
 * Runs the launched game with leaderboards unset, not agreed to or unreachable, and checks that
 * play goes on regardless. The service address and the player's consent are given as overrides
 * before Launch; after a lost run the tests read the log, the screens and the queue stored in the
 * preferences. A last test checks the board's text layout without a game.
 */
#include "data/PrefKeys.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "services/LeaderboardClient.h"
#include "support/LaunchedGame.h"
#include "ui/LeaderboardText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orbitune {
namespace {

using testing::LaunchedGameTest;

// A loopback port nothing listens on: connections to it are refused at once.
int ClosedPort() {
    // Binding with port 0 lets the system choose a free port, getsockname reads which one, and
    // closing without listen leaves nobody on it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and must be turned round before it goes into a URL.
    return ntohs(address.sin_port);
}

class LeaderboardGame : public LaunchedGameTest {
  protected:
    // A run of the first song, not steered: lost, as fast as a run ends.
    void LoseARun() {
        // An ASSERT inside StartRun returns only from StartRun; this wrapper stops LoseARun as
        // well.
        ASSERT_NO_FATAL_FAILURE(StartRun());
        ASSERT_TRUE(RunFramesUntil([&] { return Shown(Screen::GameOverScreen); }, 60 * 120));
    }
    size_t Queued() const {
        const std::string text =
            engine->Get<PlayerPrefs>()->GetString(PrefKeys::LeaderboardQueue.name);
        // Parses without exceptions: a missing, empty or broken value gives something that is no
        // array and counts as 0.
        const nlohmann::json queue = nlohmann::json::parse(text, nullptr, false);
        return queue.is_array() ? queue.size() : 0;
    }
};

TEST_F(LeaderboardGame, OffWithoutAServiceAndSilentUntilThePlayerAgrees) {
    sceneOptions.houseAds = false;
    {
        LogCapture log;
        Launch();
        ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
        EXPECT_TRUE(log.Contains(
            "Leaderboards are off: no leaderboard service is set (leaderboards.serverUrl)"));
    }
    // The first game must be gone before the overrides change, since Launch reads them.
    Shutdown();

    overrides = {"leaderboards.serverUrl=http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"};
    LogCapture log;
    Launch();
    LoseARun();
    EXPECT_TRUE(log.Contains(
        "Leaderboards: runs are not submitted until the player agrees (player.leaderboards)"));
    EXPECT_EQ(Queued(), 0u);
    EXPECT_FALSE(LeaderboardClient::Instance->enabled());
    GameObject* board = Find("GameFinishScreen/Content/Leaderboard");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetComponent<Text>()->text, "") << "nothing shows while it is off";
}

TEST_F(LeaderboardGame, AnUnreachableServiceKeepsTheRunQueuedAndTheGameGoesOn) {
    sceneOptions.houseAds = false;
    overrides = {"leaderboards.serverUrl=http://127.0.0.1:" + std::to_string(ClosedPort()) + "/",
                 "player.leaderboards=true"};
    LogCapture log;
    Launch();
    LoseARun();
    ASSERT_TRUE(RunUntil([&] {
        return log.ContainsPrefix(
            "Leaderboards: the run of \"Glass Horizon\" cannot be "
            "submitted now (");
    }));
    EXPECT_EQ(Queued(), 1u) << "kept for later";
    // The countdown runs out and the song is prepared again, as without the service.
    EXPECT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    Shutdown();

    // The next launch still holds it.
    Launch(false);
    // The count survives only because the queue is kept in the preferences, not in the client.
    EXPECT_EQ(Queued(), 1u);
}

TEST(LeaderboardTextFormat, TheTopLinesAndThePlayersRank) {
    SongBoard board;
    board.top = {{1, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 180}, {2, "me", 92}};
    board.mine = LeaderboardLine{2, "me", 92};
    board.players = 17;
    // Long ids are cut to six characters, the player's own id becomes YOU, and scores are
    // right-aligned, so 92 gets one more space than 180.
    EXPECT_EQ(LeaderboardText::Format(board, "me"),
              "WORLDWIDE TOP 10\n  1.  aaaaaa      180\n  2.  YOU          92\nYOUR RANK 2 "
              "OF 17");
}

}  // namespace
}  // namespace orbitune
