#pragma once

#include "Database.h"
#include "Leaderboard.h"
#include "RateLimiter.h"
#include "ServerConfig.h"
#include "VerifierPool.h"

#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace orbitune::server {

// The leaderboard service over HTTP: signed run submissions, each played again by a
// verification worker before it counts, and the boards read back. Apart from the
// database it keeps nothing but its rate limits, so it scales by running more of it.
class LeaderboardServer {
  public:
    explicit LeaderboardServer(ServerConfig config);
    ~LeaderboardServer();
    LeaderboardServer(const LeaderboardServer&) = delete;
    LeaderboardServer& operator=(const LeaderboardServer&) = delete;

    // Brings the schema up to date; throws DatabaseError when it cannot.
    void Migrate();
    // Binds the configured address (port 0: any free port) and returns the port, or -1.
    int Bind();
    // Serves until Stop(); false when it could not serve.
    bool Serve();
    void Stop();

  private:
    void Routes();
    bool AdmitAddress(const httplib::Request& request, httplib::Response& response);
    void Submit(const httplib::Request& request, httplib::Response& response);
    void Top(const httplib::Request& request, httplib::Response& response);
    void Player(const httplib::Request& request, httplib::Response& response);
    void Best(const httplib::Request& request, httplib::Response& response);

    const ServerConfig _config;
    DatabasePool _database;
    Leaderboard _board;
    VerifierPool _verifier;
    RateLimiter _requestsByAddress;
    RateLimiter _submitsByAddress;
    RateLimiter _submitsByPlayer;
    std::unique_ptr<httplib::Server> _http;
};

}  // namespace orbitune::server
