/*
 * Runs the leaderboard server inside the test process, over a real PostgreSQL database, and talks
 * to it by HTTP on loopback. The replays come from the real game, recorded once and shared by the
 * tests; an installation wraps one in a signed request, and the fixture posts it and reads back
 * boards and row counts. A test first changes the settings it cares about and then starts the
 * server, which is built from them. Tearing down stops the server before its database is dropped.
 * The last test puts the launched game in the place of the handmade requests.
 */
#include "Database.h"
#include "LeaderboardServer.h"
#include "Migrations.h"
#include "data/Replay.h"
#include "platform/io/InstallationKey.h"
#include "services/LeaderboardClient.h"
#include "support/ChildProcess.h"
#include "support/LaunchedGame.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace orbitune::server {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// The request paths below spell this name out with %20 for its space, so a change here has to be
// made there too.
const char* const kLevel = "Glass Horizon";  // song 0

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The real game's runs of song 0, recorded once for the whole program: one played to the
// end by the bot, one lost by not steering.
struct RecordedRuns {
    std::string finished;
    std::string lost;
};

// The static local makes the first caller pay for both recordings; later calls get the same
// object. Tests therefore share these bytes and edit copies.
const RecordedRuns& Runs() {
    static const RecordedRuns runs = [] {
        // The process id keeps test processes that run side by side out of each other's
        // recordings.
        const fs::path dir =
            fs::temp_directory_path() / ("orbitune-server-runs-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        auto record = [&](const std::string& name, std::vector<std::string> extra) {
            std::vector<std::string> argv = {ORBITUNE_EXE,
                                             "--headless",
                                             "--autoplay",
                                             "--song",
                                             "0",
                                             "--data-dir",
                                             (dir / name).string(),
                                             "--replay-out",
                                             (dir / (name + ".otr")).string()};
            argv.insert(argv.end(), extra.begin(), extra.end());
            // An EXPECT, since gtest's fatal assertions return without a value and cannot stand in
            // a lambda that returns a string.
            EXPECT_EQ(test::RunCommand(argv, true), 0) << "the game did not record " << name;
            return ReadFile(dir / (name + ".otr"));
        };
        RecordedRuns recorded{record("finished", {}), record("lost", {"--no-steer"})};
        // Both replays are already in memory, so the game's data directories and files can go.
        fs::remove_all(dir);
        return recorded;
    }();
    return runs;
}

// An installation: its key in a temporary file, and its signed submissions.
struct Installation {
    fs::path file;
    // Stays empty when the key cannot be loaded or created. The constructor reports that, but the
    // methods below dereference it unchecked.
    std::optional<InstallationKey> key;

    explicit Installation(const std::string& name) {
        file = fs::temp_directory_path() /
               ("orbitune-server-key-" + std::to_string(::getpid()) + "-" + name);
        // Clears a file left by an earlier process with the same id, so that LoadOrCreate makes a
        // new key and the player starts unknown. Removing a file that does not exist is no error.
        fs::remove(file);
        std::string error;
        std::string warning;
        key = InstallationKey::LoadOrCreate(file, error, warning);
        EXPECT_TRUE(key) << error;
    }
    ~Installation() { fs::remove(file); }

    // Each call draws a new nonce, so two bodies around the same replay are two different
    // requests. The default timestamp is taken at the time of the call.
    std::string Body(const std::string& replay, long long timestamp = std::time(nullptr)) const {
        return Json{{"player", key->PlayerId()},
                    {"publicKey", InstallationKey::ToBase64(key->PublicKey())},
                    {"nonce", InstallationKey::RandomHex(16)},
                    {"timestamp", timestamp},
                    {"replay", InstallationKey::ToBase64(replay)}}
            .dump();
    }
    // Signs the exact text, not the parsed JSON: the string given here must be the one that is
    // posted, byte for byte.
    std::string Signature(const std::string& body) const {
        return InstallationKey::ToBase64(key->Sign(body));
    }
};

// A database of its own for each test, the service on a free loopback port over it, and
// its verification workers: the real server program.
class LeaderboardService : public ::testing::Test {
  protected:
    // Without a database the outcome depends on where the test runs: a failure when CI is "true",
    // so that a broken setup cannot pass as a skip, and a skip elsewhere. Both leave SetUp at
    // once; gtest then omits the test's body but still calls TearDown.
    void SetUp() override {
        const char* admin = std::getenv("ORBITUNE_TEST_DATABASE");
        // A variable that is set but empty counts as not set.
        if (!admin || !*admin) {
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") {
                FAIL() << "CI runs the leaderboard service's tests against PostgreSQL, but "
                          "ORBITUNE_TEST_DATABASE is not set (scripts/with-postgres sets it)";
            }
            GTEST_SKIP() << "no PostgreSQL: set ORBITUNE_TEST_DATABASE to a libpq connection "
                            "string, or run under scripts/with-postgres";
        }
        _admin = admin;
        static std::atomic<int> counter{0};
        // The process id separates test programs and the counter separates the tests within one:
        // process 4711 uses orbitune_test_4711_0, then orbitune_test_4711_1. Only lowercase
        // letters, digits and underscores occur, so the name needs no quoting in SQL.
        _databaseName =
            "orbitune_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        DatabaseConnection connection(_admin);
        connection.Exec("DROP DATABASE IF EXISTS " + _databaseName);
        connection.Exec("CREATE DATABASE " + _databaseName);
        // Adding a keyword like this works for libpq's keyword=value form, not for a URI. If the
        // admin string already names a dbname, the later one wins.
        config.database = _admin + " dbname=" + _databaseName;
        // The system picks a free port, which StartServer learns from Bind.
        config.port = 0;
        // Workers are started from this program, which understands --verify-worker; the test
        // executable is a different one.
        config.workerProgram = ORBITUNE_SERVER_EXE;
        config.verifyWorkers = 2;
        config.verifyTimeoutSeconds = 120;  // the sanitizers make the game slow
    }

    void TearDown() override {
        StopServer();
        // Still empty when SetUp failed or skipped before choosing a name; there is then nothing
        // to drop.
        if (!_databaseName.empty()) {
            DatabaseConnection connection(_admin);
            // PostgreSQL refuses to drop a database that has sessions open; FORCE ends them first.
            connection.Exec("DROP DATABASE IF EXISTS " + _databaseName + " WITH (FORCE)");
        }
    }

    void StartServer() {
        _server = std::make_unique<LeaderboardServer>(config);
        _server->Migrate();
        _server->Migrate();  // a second start applies nothing again
        _port = _server->Bind();
        ASSERT_GT(_port, 0);
        // Serve blocks until Stop is called, so it gets a thread of its own. Bind has run before,
        // on the test's thread, so _port is settled by the time requests are sent.
        _serving = std::thread([this] { _server->Serve(); });
    }

    // The order matters: Stop lets Serve return, join waits for that, and only then may the server
    // be destroyed, as the thread uses it through _server. Without a server this does nothing, so
    // TearDown can call it after a skipped SetUp.
    void StopServer() {
        if (_server) {
            _server->Stop();
            _serving.join();
            _server.reset();
        }
    }

    // An empty signature sends no signature header at all. The result is false when no response
    // came back, so it needs checking before its status is read.
    httplib::Result Post(const std::string& body, const std::string& signature) {
        httplib::Client client("127.0.0.1", _port);
        // Longer than the 120 seconds a verification may take here, so that the client does not
        // give up before the server answers.
        client.set_read_timeout(std::chrono::seconds(300));
        httplib::Headers headers;
        if (!signature.empty()) {
            headers.emplace("X-Orbitune-Signature", signature);
        }
        return client.Post("/v1/runs", headers, body, "application/json");
    }

    // Sending the same replay twice through here gives two valid requests with different nonces,
    // which tests how a repeated run is treated and not how a repeated request is.
    httplib::Result Submit(const Installation& who, const std::string& replay) {
        const std::string body = who.Body(replay);
        return Post(body, who.Signature(body));
    }

    Json Get(const std::string& path, int expectedStatus = 200) {
        httplib::Client client("127.0.0.1", _port);
        httplib::Result result = client.Get(path);
        EXPECT_TRUE(result) << path;
        if (!result) {
            return Json();
        }
        EXPECT_EQ(result->status, expectedStatus) << path << ": " << result->body;
        // With exceptions turned off, a body that is not JSON gives a discarded value, and the
        // caller's own expectations then fail.
        return Json::parse(result->body, nullptr, false);
    }

    // Counts over a connection of its own, so the answer comes from the database and not from what
    // the server says. The table's name goes into the SQL as it is.
    long long Rows(const std::string& table) {
        DatabaseConnection connection(config.database);
        return connection.Exec("SELECT count(*) FROM " + table).Number(0, 0);
    }

    int port() const { return _port; }

    ServerConfig config;

  private:
    std::string _admin;
    std::string _databaseName;
    std::unique_ptr<LeaderboardServer> _server;
    std::thread _serving;
    int _port = -1;
};

// Decodes, changes and encodes again, so the result is still a well-formed replay and a refusal
// has to come from a later check. Nothing is recomputed: changed inputs keep the old claim, and a
// changed claim keeps the old inputs. Decode returns its error as text, empty on success.
std::string Edited(const std::string& bytes, const std::function<void(Replay&)>& edit) {
    Replay replay;
    EXPECT_EQ(Replay::Decode(bytes, replay), "");
    edit(replay);
    return replay.Encode();
}

// Bob's weaker run goes in first and ranks 1 while he is alone; Ann's 92 then moves his 9 down to
// rank 2. Both scores come from the recorded runs, so a change to the song or to the game's rules
// may alter them.
TEST_F(LeaderboardService, TrueRunsAreAcceptedAndRanked) {
    StartServer();
    Installation ann("ann");
    Installation bob("bob");

    httplib::Result lost = Submit(bob, Runs().lost);
    ASSERT_TRUE(lost);
    ASSERT_EQ(lost->status, 201) << lost->body;
    EXPECT_EQ(Json::parse(lost->body)["rank"], 1);

    httplib::Result finished = Submit(ann, Runs().finished);
    ASSERT_TRUE(finished);
    ASSERT_EQ(finished->status, 201) << finished->body;
    const Json accepted = Json::parse(finished->body);
    EXPECT_EQ(accepted["score"], 92);
    EXPECT_EQ(accepted["rank"], 1);
    EXPECT_EQ(accepted["players"], 2);

    // Bob's run sent again (an answer the game never heard) is kept once; Ann's keeps the top.
    httplib::Result resent = Submit(bob, Runs().lost);
    // 200 in place of 201 tells a run already held from a new one, and the count of 2 rows at the
    // end confirms that nothing was added.
    ASSERT_EQ(resent->status, 200) << resent->body;
    EXPECT_EQ(Json::parse(resent->body)["rank"], 2);
    const Json top = Get("/v1/songs/Glass%20Horizon/top");
    ASSERT_EQ(top["entries"].size(), 2u);
    EXPECT_EQ(top["entries"][0]["player"], ann.key->PlayerId());
    EXPECT_EQ(top["entries"][0]["score"], 92);
    EXPECT_EQ(top["entries"][1]["player"], bob.key->PlayerId());
    EXPECT_EQ(top["entries"][1]["score"], 9);
    EXPECT_EQ(top["entries"][1]["rank"], 2);

    const Json bobs = Get("/v1/songs/Glass%20Horizon/players/" + bob.key->PlayerId());
    EXPECT_EQ(bobs["player"]["rank"], 2);
    // The neighbours include the player asked about: two players give two entries, with Ann,
    // ranked above, first.
    ASSERT_EQ(bobs["neighbours"].size(), 2u);
    EXPECT_EQ(bobs["neighbours"][0]["player"], ann.key->PlayerId());

    const Json best = Get("/v1/best");
    ASSERT_EQ(best["songs"].size(), 1u);
    EXPECT_EQ(best["songs"][0]["level"], kLevel);
    EXPECT_EQ(best["songs"][0]["score"], 92);

    // Bob has no run on this song, which is a 404 and not an empty answer.
    Get("/v1/songs/Ion%20Drift/players/" + bob.key->PlayerId(), 404);
    Get("/v1/songs/Glass%20Horizon/top?limit=1000", 400);
    EXPECT_EQ(Rows("runs"), 2);
}

TEST_F(LeaderboardService, ForgedStaleMalformedAndReplayedSubmissionsAreRefused) {
    // Room enough for a real run, yet small enough for the oversized request near the end to
    // exceed it.
    config.maxBodyBytes = 64 * 1024;
    // Eve sends all 14 requests of this test, so a small burst would answer some of them with 429
    // and hide the reason being tested.
    config.submitBurstPerPlayer = 100;
    StartServer();
    Installation eve("eve");
    Installation mallory("mallory");

    // Score and hits rise by the same 40, the score from 92 to 132, while the inputs stay as they
    // were; playing them again gives the old numbers.
    const std::string forged = Edited(Runs().finished, [](Replay& r) {
        r.claim->score += 40;
        r.claim->hits += 40;
    });
    const std::string otherLevel = Edited(Runs().finished, [](Replay& r) { r.song = 1; });
    const std::string changedInput = Edited(Runs().finished, [](Replay& r) {
        // Touches frames 200, 203, 206 and so on, leaving the claim alone, so the run plays
        // differently from what it says.
        for (size_t i = 200; i < r.frames.size(); i += 3) {
            r.frames[i].x = 0.05f;
        }
    });
    const std::string stopped =
        Edited(Runs().finished, [](Replay& r) { r.claim->outcome = RunOutcome::Stopped; });
    std::string tampered = eve.Body(Runs().finished);
    const std::string tamperedSignature = eve.Signature(tampered);
    // The marker searched for is 9 characters long, so this is the index of the nonce's first
    // digit. It works because dump writes no spaces.
    const size_t nonceDigit = tampered.find("\"nonce\":\"") + 9;
    // Swapping to 'b' when the digit is already 'a' makes sure that the body really changes, and
    // the nonce stays valid hexadecimal.
    tampered[nonceDigit] = tampered[nonceDigit] == 'a' ? 'b' : 'a';
    const std::string stale = eve.Body(Runs().finished, std::time(nullptr) - 3600);
    // Keeps Eve's public key and gets Eve's signature in the loop below, so the signature fits the
    // body and the player id alone is wrong.
    Json notHers = Json::parse(eve.Body(Runs().finished));
    notHers["player"] = mallory.key->PlayerId();
    const std::string impostor = notHers.dump();

    struct Case {
        const char* what;
        std::string body;
        std::string signature;
        int status;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a forged score", eve.Body(forged), "", 422, "another result than it claims"},
        {"a replay of another level", eve.Body(otherLevel), "", 422, "level"},
        {"changed inputs", eve.Body(changedInput), "", 422, "another result than it claims"},
        {"a run left midway", eve.Body(stopped), "", 422, "only a run played"},
        {"a damaged replay", eve.Body(Runs().finished.substr(0, 100)), "", 422, "refused"},
        {"no signature", eve.Body(Runs().finished), "-", 401, "signature"},
        {"a body changed after signing", tampered, tamperedSignature, 401, "signature"},
        {"an hour-old request", stale, "", 401, "timestamp"},
        {"another player's id", impostor, "", 401, "player id"},
        {"not JSON", "{\"player\":", "", 400, "not a JSON object"},
        {"an unknown member", R"({"player":"x","cheat":1})", "", 400, "unknown member"},
    };
    for (const Case& c : cases) {
        // In the table "-" means to send no signature, an empty string means Eve signs the body
        // properly, and anything else is sent as it stands.
        const std::string signature = c.signature == "-"    ? ""
                                      : c.signature.empty() ? eve.Signature(c.body)
                                                            : c.signature;
        httplib::Result result = Post(c.body, signature);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what << ": " << result->body;
        // Several cases share a status, four of them 401, so the reason's text shows that the
        // intended check refused the request.
        EXPECT_NE(result->body.find(c.reason), std::string::npos) << c.what << ": " << result->body;
    }

    // The same signed request twice: the second is a replayed signature.
    const std::string body = eve.Body(Runs().finished);
    const std::string signature = eve.Signature(body);
    // A 201 here also shows that none of the refused requests above stored this replay; a run
    // already held would give 200.
    EXPECT_EQ(Post(body, signature)->status, 201);
    httplib::Result again = Post(body, signature);
    EXPECT_EQ(again->status, 409) << again->body;

    // Larger than the cap: refused before it is read.
    const std::string huge = eve.Body(std::string(100 * 1024, 'x'));
    httplib::Result oversized = Post(huge, eve.Signature(huge));
    ASSERT_TRUE(oversized);
    EXPECT_EQ(oversized->status, 413);

    EXPECT_EQ(Rows("runs"), 1) << "only the true run is kept";
    const Json top = Get("/v1/songs/Glass%20Horizon/top");
    ASSERT_EQ(top["entries"].size(), 1u);
    EXPECT_EQ(top["entries"][0]["score"], 92);
}

// With one token a minute coming back, the buckets hardly refill during the test, so the bursts
// alone decide the statuses. The player's limit stops the flooder, and the address's limit then
// stops the other player, who still has a token of his own.
TEST_F(LeaderboardService, AFloodIsRefusedPerAddressAndPerPlayer) {
    config.submitBurstPerPlayer = 2;
    config.submitsPerMinutePerPlayer = 1;
    config.submitBurstPerAddress = 4;
    config.submitsPerMinutePerAddress = 1;
    StartServer();
    Installation flooder("flooder");
    Installation other("other");

    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) {
        statuses.push_back(Submit(flooder, Runs().lost)->status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{201, 200, 429})) << "the player's burst is 2";
    statuses.clear();
    for (int i = 0; i < 3; ++i) {
        statuses.push_back(Submit(other, Runs().lost)->status);
    }
    // The address had 4: the flooder took 3 (the refused one too), the other player 1.
    EXPECT_EQ(statuses, (std::vector<int>{201, 429, 429}));
    httplib::Result refused = Submit(other, Runs().lost);
    EXPECT_EQ(refused->status, 429);
    EXPECT_TRUE(refused->has_header("Retry-After"));
    EXPECT_GE(std::stoi(refused->get_header_value("Retry-After")), 1);
    // Both players sent the same replay and each has a row: a repeated run is recognised per
    // player, not across players.
    EXPECT_EQ(Rows("runs"), 2);
}

// The game itself, as it ships: a run lost while offline waits in its store, goes once the
// network is back, and the board it was ranked on comes back for the finish screen.
TEST_F(LeaderboardService, TheGameSendsARunMadeOfflineOnceOnlineAndReadsItsBoard) {
    // Has to come first, as the game's overrides need the port that the system chose.
    StartServer();
    testing::LaunchedGame game;
    game.dataDir =
        fs::temp_directory_path() / ("orbitune-server-game-" + std::to_string(::getpid()));
    fs::remove_all(game.dataDir);
    game.sceneOptions.houseAds = false;
    game.overrides = {"leaderboards.serverUrl=http://127.0.0.1:" + std::to_string(port()) + "/",
                      "player.leaderboards=true"};
    game.Launch();
    // A fatal failure inside ReachPlayScreen returns from that function alone; this wrapper ends
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(game.ReachPlayScreen());
    ASSERT_TRUE(game.Click("PlayScreen/Content/Play_Button"));
    // Goes offline once the run has been started and before it can end, so its result finds no
    // network.
    game.services->reachability().SetForced(ReachabilityMode::Offline);
    ASSERT_TRUE(game.RunFramesUntil([&] { return game.Shown(Screen::GameOverScreen); }, 60 * 120));
    // The condition is never true, so this runs 30 more frames, time in which a submission sent by
    // mistake would show.
    game.RunFramesUntil([] { return false; }, 30);
    EXPECT_EQ(LeaderboardClient::Instance->queued(), 1u);
    EXPECT_EQ(Rows("runs"), 0) << "nothing is sent while offline";

    game.services->reachability().SetForced(ReachabilityMode::Online);
    // Limited by real time and not by a number of frames, since the verification happens in
    // another process.
    ASSERT_TRUE(game.RunUntil([] { return LeaderboardClient::Instance->accepted() == 1; },
                              std::chrono::seconds(120)));
    EXPECT_EQ(LeaderboardClient::Instance->queued(), 0u);
    EXPECT_EQ(Rows("runs"), 1);
    // Acceptance and the board are waited for separately, as the board may arrive later than the
    // answer to the submission.
    ASSERT_TRUE(game.RunUntil([] { return LeaderboardClient::Instance->Board(kLevel) != nullptr; },
                              std::chrono::seconds(60)));
    const SongBoard& board = *LeaderboardClient::Instance->Board(kLevel);
    ASSERT_EQ(board.top.size(), 1u);
    EXPECT_EQ(board.top[0].score, 9);
    ASSERT_TRUE(board.mine);
    EXPECT_EQ(board.mine->rank, 1);
    EXPECT_EQ(board.mine->player, LeaderboardClient::Instance->playerId());
    // The game is shut down before the directory it keeps its data in is removed.
    game.Shutdown();
    fs::remove_all(game.dataDir);
}

}  // namespace
}  // namespace orbitune::server
