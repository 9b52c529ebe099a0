// orbitune-server: the leaderboard service.
#include "LeaderboardServer.h"
#include "ServerConfig.h"
#include "VerifierPool.h"
#include "platform/Log.h"
#include "replay/ReplayPlayer.h"

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

using namespace orbitune;
using namespace orbitune::server;

// The --verify-worker flag that main also accepts is left out of this text: VerifierPool starts
// the program with it, and nobody is meant to type it.
const char* const kUsage =
    "usage: orbitune-server --config FILE [--migrate]\n"
    "       orbitune-server --verify [--assets DIR] REPLAY...\n"
    "  --config FILE   the service's settings (JSON; server/orbitune-server.json shows them)\n"
    "  --migrate       bring the database's schema up to date, then exit\n"
    "  --verify        play each replay again as a submission would be, print the verdict\n"
    "                  and the CPU time it took\n"
    "  --assets DIR    the game's assets (default: where the game finds them)\n";

// Points at the server on Serve's stack from just before the signal handlers are installed until
// its serving call returns. A signal handler is given nothing but the signal's number, so it has
// to reach the server through a global.
LeaderboardServer* running = nullptr;

void OnSignal(int) {
    if (running) {
        running->Stop();
    }
}

// Linux keeps /proc/self/exe as a link to the running executable, so the answer depends neither on
// argv[0] nor on the current directory. readlink writes no terminating zero, which is why the
// string is built from the returned length; a failed call gives an empty string.
std::string ThisProgram() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
}

// Adds user and system time over all threads of the process. With 1 s 250000 us of user time and 0
// s 500000 us of system time it gives 1.75. The total runs from the start of the process, so
// callers subtract two readings.
double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Plays replays in this process and reports each verdict with its cost.
int VerifyFiles(const std::string& assetsDir, const std::vector<std::string>& files) {
    ReplayPlayer::Options options;
    options.assetsDir = assetsDir;
    int status = 0;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        // The whole file is in memory before either clock is read, so disk time is not charged to
        // the replay. A file that cannot be opened reaches the player as an empty string.
        bytes << in.rdbuf();
        const double cpu = CpuSeconds();
        const auto wall = std::chrono::steady_clock::now();
        const ReplayResult result = ReplayPlayer::Play(bytes.str(), options);
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall)
                .count();
        const double cpuMs = (CpuSeconds() - cpu) * 1000.0;
        // Whether the replay played at all is asked first, so "mismatch" is kept for one that ran
        // to a result other than its claim.
        const char* verdict = !result.played()        ? "refused"
                              : result.matchesClaim() ? "accepted"
                                                      : "mismatch";
        std::printf("verify: file=%s verdict=%s frames=%lld cpu_ms=%.1f wall_ms=%.1f%s%s\n",
                    file.c_str(), verdict, result.result ? result.result->frames : 0LL, cpuMs,
                    wallMs, result.error.empty() ? "" : " error=", result.error.c_str());
        // One replay that does not match its claim is enough for exit status 1, but the loop still
        // goes on to the remaining files.
        if (!result.matchesClaim()) {
            status = 1;
        }
    }
    return status;
}

// Returns 2 for settings that cannot be loaded, 1 when the database, the port or the serving
// fails, and 0 otherwise.
int Serve(const std::string& configPath, bool migrateOnly) {
    ServerConfig config;
    std::string error;
    if (!ServerConfig::Load(configPath, config, error)) {
        Log::Error("Settings: " + error);
        return 2;
    }
    if (config.database.find("password") != std::string::npos) {
        Log::Warning(
            "The database address holds a password: keep it in ~/.pgpass, PGPASSFILE or "
            "PGPASSWORD instead of the settings file");
    }
    // This same executable can be the worker, because main hands --verify-worker to
    // VerifierPool::RunWorker.
    if (config.workerProgram.empty()) {
        config.workerProgram = ThisProgram();
    }
    try {
        LeaderboardServer server(config);
        // Runs before Bind, so no request can meet an older schema, and --migrate can finish
        // without needing the port.
        server.Migrate();
        if (migrateOnly) {
            Log::Info("The schema is up to date");
            return 0;
        }
        // The port that was really bound: a configured port of 0 lets the system choose one, so
        // the message below prints this value and not the setting.
        const int port = server.Bind();
        if (port < 0) {
            Log::Error("Cannot listen on " + config.listenAddress + ":" +
                       std::to_string(config.port));
            return 1;
        }
        running = &server;
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        Log::Info("orbitune-server listening on http://" + config.listenAddress + ":" +
                  std::to_string(port) + "/ with " + std::to_string(config.verifyWorkers) +
                  " verification workers");
        const bool served = server.Serve();
        // Cleared while the server still exists, so that a signal arriving later finds null and
        // not a destroyed object.
        running = nullptr;
        return served ? 0 : 1;
    } catch (const DatabaseError& e) {
        Log::Error(std::string("Database: ") + e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string config;
    std::string assets;
    bool migrate = false;
    bool worker = false;
    bool verify = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option given last, without its value, fails this test and falls through to the
        // unknown-argument error.
        if ((arg == "--config" || arg == "--assets") && i + 1 < args.size()) {
            (arg == "--config" ? config : assets) = args[++i];
        } else if (arg == "--migrate") {
            migrate = true;
        } else if (arg == "--verify-worker") {
            worker = true;
        } else if (arg == "--verify") {
            verify = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            // Replay names count only after --verify has been seen; before it, a bare word is an
            // unknown argument.
            return 0;
        } else if (verify && !arg.starts_with("--")) {
            files.push_back(arg);
        } else {
            std::cerr << "orbitune-server: unknown argument " << arg << "\n" << kUsage;
            return 2;
        }
    }
    if (worker) {
        return VerifierPool::RunWorker(assets);
    }
    if (verify) {
        return VerifyFiles(assets, files);
    }
    if (config.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    return Serve(config, migrate);
}
