/*
 * Runs the real game as a child process and checks that it ends in time when a thread is stuck on
 * a slow, endless or huge answer, or when its song is a named pipe. Each blocked state registers
 * routes on a loopback server and returns the game's arguments; the server then starts, the game
 * is launched, and SIGTERM is sent once a handler has set a shared flag. Output, wait status and
 * the preference store are read only after the process has been reaped. Routes must be in place
 * before the server starts, and the data folder belongs to one run.
 */
#include "platform/DataPaths.h"
#include "platform/LoopbackHttpServer.h"
#include "platform/io/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orbitune {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The game run headless, its output in files of the test's own.
class Game {
  public:
    // Wipes `dir`, so nothing the game needs may be placed there beforehand. The caller's
    // arguments go after the fixed ones.
    Game(const fs::path& dir, std::vector<std::string> args) : _dir(dir) {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        std::vector<std::string> argv{ORBITUNE_EXE, "--headless", "--autoplay", "--data-dir",
                                      (dir / "data").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        _pid = fork();
        if (_pid == 0) {
            // Both streams are duplicated from one open file, so they share its offset and append
            // in turn instead of overwriting each other.
            const int out = ::open((dir / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            std::vector<char*> raw;
            for (std::string& a : argv) {
                raw.push_back(a.data());
            }
            // execv finds the end of the arguments by this null; the pointers before it point into
            // `argv`, which must stay unchanged until the call.
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            // Reached only when execv fails. _exit leaves without running the exit handlers and
            // stream flushes the child inherited from the test process.
            _exit(127);
        }
    }
    // Covers a test that returns early on a failed assertion: a game not yet reaped is killed and
    // waited for, so neither a process nor a zombie stays behind.
    ~Game() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }

    // SIGTERM, then the time until the process is gone (nullopt: still there after `limit`).
    std::optional<std::chrono::milliseconds> Terminate(std::chrono::milliseconds limit) {
        const auto sent = Clock::now();
        // Call this only after Running() has returned true: once reaped, `_pid` is -1, and kill
        // with -1 signals every process the user may signal.
        kill(_pid, SIGTERM);
        while (Clock::now() - sent < limit) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                // The system may reuse a reaped pid, so it is forgotten here and the destructor
                // leaves it alone.
                _pid = -1;
                _status = status;
                return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
            }
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }
    // Not a plain query: the call that finds the game ended also reaps it and keeps its status, so
    // later calls answer false from `_pid` alone.
    bool Running() {
        if (_pid > 0 && waitpid(_pid, &_status, WNOHANG) == _pid) {
            _pid = -1;
        }
        return _pid > 0;
    }
    std::string Output() const {
        std::ifstream in(_dir / "output");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The raw wait status, to be read with WIFEXITED and its kin; it means something only once the
    // game was reaped.
    int status() const { return _status; }

  private:
    fs::path _dir;
    pid_t _pid = -1;
    int _status = 0;
};

// The bundled content, file by file, for every address the test does not answer itself.
void ServeContent(test::LoopbackHttpServer& server) {
    const fs::path content = fs::path(ORBITUNE_SOURCE_DIR) / "assets" / "content";
    server.server().Get("/(.*)", [content](const httplib::Request& req, httplib::Response& res) {
        const fs::path file = content / req.matches[1].str();
        std::ifstream in(file, std::ios::binary);
        if (req.matches[1].str().find("..") != std::string::npos || !in) {
            res.status = 404;
            return;
        }
        std::stringstream bytes;
        bytes << in.rdbuf();
        res.set_content(bytes.str(), "application/octet-stream");
    });
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition() && Clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    // Asked once more, so a condition that came true during the last sleep still counts.
    return condition();
}

struct BlockedState {
    const char* name;
    // Sets the server up; returns the game's arguments beyond the data folder.
    std::function<std::vector<std::string>(test::LoopbackHttpServer&, std::atomic<bool>& reached)>
        setUp;
};

// Whatever a thread of the game is doing when SIGTERM comes (waiting on a server that
// hardly answers, reading an answer that never ends, reading a large feed), the game ends
// through its own shutdown, in time, with the store written.
TEST(QuitTest, SigtermEndsTheGameInEveryBlockedState) {
    const BlockedState states[] = {
        {"a song download from a server that hardly answers",
         [](test::LoopbackHttpServer& server, std::atomic<bool>& reached) {
             server.server().Get(
                 "/songs/(.*)", [&reached](const httplib::Request&, httplib::Response& res) {
                     reached = true;
                     // Announced large; a byte now and then: slow, never done.
                     res.set_content_provider(64 * 1024 * 1024, "audio/mpeg",
                                              [](size_t, size_t, httplib::DataSink& sink) {
                                                  // One byte every 50 ms makes the announced
                                                  // 67,108,864 bytes last about 38 days, far beyond
                                                  // any limit here.
                                                  std::this_thread::sleep_for(50ms);
                                                  return sink.write("\xff", 1);
                                              });
                 });
             // Registered last because httplib takes the first matching route: the catch-all would
             // otherwise answer for the songs too.
             ServeContent(server);
             return std::vector<std::string>{"--song", "1", "--content-base", server.Url("/")};
         }},
        {"an answer of the push service that never ends",
         [](test::LoopbackHttpServer& server, std::atomic<bool>& reached) {
             auto endless = std::make_shared<test::EndlessTally>();
             server.server().Post("/register", [](const httplib::Request&, httplib::Response& res) {
                 res.set_content(R"({"token":"t"})", "application/json");
             });
             server.server().Post("/subscribe",
                                  [](const httplib::Request&, httplib::Response& res) {
                                      res.set_content("{}", "application/json");
                                  });
             auto body = test::EndlessBody(endless);
             server.server().Get("/messages", [&reached, body](const httplib::Request& req,
                                                               httplib::Response& res) {
                 reached = true;
                 body(req, res);
             });
             return std::vector<std::string>{"--song", "1", "--set",
                                             "push.serviceUrl=" + server.Url("/")};
         }},
        {"a feed of a million members being read",
         [](test::LoopbackHttpServer& server, std::atomic<bool>& reached) {
             // Shared with the handlers, which run after this function has returned. The text
             // comes to 11,888,891 bytes: 5 fixed characters and the digits for each member,
             // 999,999 commas and two braces.
             auto text = std::make_shared<std::string>("{");
             for (int i = 0; i < 1000000; ++i) {
                 *text += (i ? ",\"s" : "\"s") + std::to_string(i) + "\":0";
             }
             *text += "}";
             server.server().Get("/ParticleTimes.json", [&reached, text](const httplib::Request&,
                                                                         httplib::Response& res) {
                 // The flag is set in the release callback, when the server is done sending,
                 // rather than on the request, so SIGTERM comes when the game has the feed to work
                 // through.
                 res.set_content_provider(
                     text->size(), "application/json",
                     [text](size_t offset, size_t length, httplib::DataSink& sink) {
                         return sink.write(text->data() + offset, length);
                     },
                     [&reached](bool) { reached = true; });
             });
             ServeContent(server);
             return std::vector<std::string>{
                 "--song",        "1",     "--content-base",
                 server.Url("/"), "--set", "http.maxFeedBytes=" + std::to_string(text->size())};
         }},
    };
    for (const BlockedState& state : states) {
        SCOPED_TRACE(state.name);
        test::LoopbackHttpServer server;
        std::atomic<bool> reached{false};
        std::vector<std::string> args = state.setUp(server, reached);
        // Started after setUp, so every route exists before the first request.
        ASSERT_TRUE(server.Start());
        // The server's address is known once it listens.
        for (std::string& arg : args) {
            // setUp ran before the server listened, so its addresses carry port 0. Searching
            // inside the argument also reaches one that follows a `push.serviceUrl=` prefix.
            const size_t at = arg.find("http://127.0.0.1:0/");
            if (at != std::string::npos) {
                arg.replace(at, std::string("http://127.0.0.1:0/").size(), server.Url("/"));
            }
        }
        // The state's position in the array, 0 to 2, names its folder; this needs `state` to be a
        // reference into `states`, not a copy.
        const fs::path dir =
            fs::path(ORBITUNE_TEST_BINARY_DIR) / "quit-tests" / std::to_string(&state - states);
        Game game(dir, args);
        // Also stops waiting when the game has ended, so an early crash fails at the next
        // assertion with its output instead of after two minutes.
        ASSERT_TRUE(WaitFor([&] { return reached.load() || !game.Running(); }, 120s))
            << game.Output();
        ASSERT_TRUE(game.Running()) << game.Output();
        const std::optional<std::chrono::milliseconds> took = game.Terminate(60s);
        ASSERT_TRUE(took.has_value()) << "still running a minute after SIGTERM";
        std::printf("quit: %s: %lld ms from SIGTERM to exit\n", state.name,
                    static_cast<long long>(took->count()));
        const std::string output = game.Output();
        EXPECT_EQ(output.find("did not end within"), std::string::npos) << output;
        // False if a signal killed the process, so SIGTERM's default action would not pass for a
        // shutdown.
        EXPECT_TRUE(WIFEXITED(game.status())) << output;
        // Opened only now that the game is gone. The default of -1 tells a missing value from the
        // 1 that `--song 1` leaves.
        PlayerPrefs prefs(DataPaths::PrefsFilePath((dir / "data").string()));
        EXPECT_EQ(prefs.GetInt("Music", -1), 1) << "the store holds what the game wrote";
        server.Stop();
    }
}

// A local content folder whose song is a named pipe: the pipe is refused at once (it would
// hold the network thread in open() for ever), the game says the song did not load, and
// a quit still quits.
TEST(QuitTest, ASongThatIsANamedPipeNeitherBlocksNorHoldsUpTheQuit) {
    const fs::path dir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "quit-tests" / "fifo";
    const fs::path content = dir / "content";
    // mkfifo fails on a name that exists, so pipes left by an earlier run must go first.
    fs::remove_all(dir);
    fs::create_directories(content / "songs");
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(ORBITUNE_SOURCE_DIR) / "assets" / "content")) {
        if (entry.path().filename() != "songs") {
            fs::copy(entry.path(), content / entry.path().filename(), fs::copy_options::recursive);
        }
    }
    for (const char* song :
         {"glass-horizon", "slow-tide-tapes", "ring-runner", "pixel-comet", "ion-drift"}) {
        ASSERT_EQ(::mkfifo((content / "songs" / (std::string(song) + ".mp3")).c_str(), 0600), 0);
    }
    // The game gets a subfolder because its constructor empties the folder it is given, which
    // would delete the content prepared above.
    Game game(dir / "run", {"--song", "1", "--content-base", "file://" + content.string() + "/"});
    // No signal is sent here: the run has to end by itself once the song fails to load.
    ASSERT_TRUE(WaitFor([&] { return !game.Running(); }, 120s)) << "blocked on the pipe";
    EXPECT_NE(game.Output().find("the song did not load"), std::string::npos) << game.Output();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace orbitune
