#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orbitune {

// Starts a program (the game's own, for a replay's window beside the game) with its
// arguments, without a shell, as a process of its own, and tells when it has ended.
// A process still running when the launcher goes is asked to end (SIGTERM) and waited for.
// Main thread.
class ProgramLauncher {
  public:
    ProgramLauncher() = default;
    ~ProgramLauncher();
    ProgramLauncher(const ProgramLauncher&) = delete;
    ProgramLauncher& operator=(const ProgramLauncher&) = delete;

    // False, with the reason, when it could not be started (or one is still running).
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               std::string& error);
    // Whether the started process still runs; once it has ended it is reaped, and its exit
    // status kept.
    bool Running();
    // The last process's exit status (-1 when a signal ended it); none before one ended.
    std::optional<int> exitStatus() const { return _status; }

    // The path of the program this process runs.
    static std::string OwnProgram();

  private:
    int _pid = -1;
    std::optional<int> _status;
};

}  // namespace orbitune
