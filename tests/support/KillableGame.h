#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orbitune::test {

// The game launched as a child process with these arguments (the executable is added),
// its standard output appended to a file (or dropped), its errors dropped; killed with
// SIGKILL when asked and reaped at the latest when it goes out of scope. For tests that
// kill the game at random moments and look at what it left in its store.
class KillableGame {
  public:
    explicit KillableGame(std::vector<std::string> arguments,
                          const std::filesystem::path& output = "/dev/null");
    ~KillableGame();
    KillableGame(const KillableGame&) = delete;
    KillableGame& operator=(const KillableGame&) = delete;

    bool started() const { return _pid > 0 || _reaped; }
    // True once the process has ended on its own (it is then reaped).
    bool Exited();
    // True when the signal caught the game still running; a game that had already ended
    // was not killed, and its pid is never signalled once reaped.
    bool Kill();

  private:
    int _pid = -1;
    bool _reaped = false;
};

}  // namespace orbitune::test
