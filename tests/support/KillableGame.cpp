/*
 * Starts the game as a child process and keeps its pid until the process has been reaped. Checking
 * for an exit and killing both clear the pid, so a later call cannot signal a number the system
 * has given to another process.
 */
#include "support/KillableGame.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orbitune::test {

KillableGame::KillableGame(std::vector<std::string> arguments,
                           const std::filesystem::path& output) {
    arguments.insert(arguments.begin(), ORBITUNE_EXE);
    std::vector<char*> argv;
    // The pointers lead into `arguments`, so the list must be complete before they are taken.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        _pid = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
}

KillableGame::~KillableGame() {
    Kill();
}

bool KillableGame::Exited() {
    // With WNOHANG, waitpid returns 0 while the child runs, and the pid is kept.
    if (_pid > 0 && waitpid(_pid, nullptr, WNOHANG) == _pid) {
        _pid = -1;
        _reaped = true;
    }
    return _pid <= 0;
}

bool KillableGame::Kill() {
    if (Exited()) {
        return false;
    }
    const bool killed = kill(_pid, SIGKILL) == 0;
    // Blocks until the child is gone, so its files no longer change once this returns.
    waitpid(_pid, nullptr, 0);
    _pid = -1;
    _reaped = true;
    return killed;
}

}  // namespace orbitune::test
