#pragma once

#include <string>

namespace orbitune::server {

// The service's settings, read from its JSON settings file. The database address is a
// libpq connection string; its password, when it needs one, comes from libpq's own
// places (PGPASSFILE, ~/.pgpass, PGPASSWORD), never from this file.
struct ServerConfig {
    std::string listenAddress = "127.0.0.1";
    int port = 8780;
    std::string database;
    int databaseConnections = 8;
    // The game's assets the verification plays with; empty: where the game finds them.
    std::string assetsDir;
    // The program a verification worker runs (the server itself with --verify-worker);
    // empty: this executable.
    std::string workerProgram;
    int verifyWorkers = 2;
    int verifyQueue = 64;
    int verifyTimeoutSeconds = 30;
    int httpThreads = 16;
    long maxBodyBytes = 512 * 1024;
    int signatureWindowSeconds = 300;
    double submitsPerMinutePerPlayer = 12;
    double submitBurstPerPlayer = 6;
    double requestsPerMinutePerAddress = 600;
    double requestBurstPerAddress = 60;
    double submitsPerMinutePerAddress = 60;
    double submitBurstPerAddress = 20;

    // Reads the file; false with every problem in `error` (an unknown member, a value of
    // the wrong kind or outside its range, no database address).
    static bool Load(const std::string& path, ServerConfig& out, std::string& error);
    // The same from the file's text.
    static bool Parse(const std::string& text, ServerConfig& out, std::string& error);
};

}  // namespace orbitune::server
