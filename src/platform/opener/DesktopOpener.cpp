/*
 * Starts a program for each address and keeps the ids of the children until they are reaped. Open
 * first clears out finished children, then spawns the new one with a reset signal state and an
 * empty standard input. Nothing here blocks on a child, so success means that the program started,
 * not that it showed the address.
 */
#include "platform/opener/DesktopOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace orbitune {
namespace {

// Spawn attributes that give the child a clean signal state.
class CleanSignals {
  public:
    CleanSignals() {
        posix_spawnattr_init(&_attr);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        // These two cannot be caught or ignored, so they are left out of the set to reset.
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&_attr, &none);
        posix_spawnattr_setsigdefault(&_attr, &all);
        // Without these flags the mask and the default set above would be ignored by the spawn.
        posix_spawnattr_setflags(&_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~CleanSignals() { posix_spawnattr_destroy(&_attr); }
    CleanSignals(const CleanSignals&) = delete;
    CleanSignals& operator=(const CleanSignals&) = delete;
    const posix_spawnattr_t* get() const { return &_attr; }

  private:
    posix_spawnattr_t _attr;
};

// The child reads nothing of the game's input.
class QuietInput {
  public:
    QuietInput() {
        posix_spawn_file_actions_init(&_actions);
        posix_spawn_file_actions_addopen(&_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    ~QuietInput() { posix_spawn_file_actions_destroy(&_actions); }
    QuietInput(const QuietInput&) = delete;
    QuietInput& operator=(const QuietInput&) = delete;
    const posix_spawn_file_actions_t* get() const { return &_actions; }

  private:
    posix_spawn_file_actions_t _actions;
};

}  // namespace

DesktopOpener::DesktopOpener(std::string program) : _program(std::move(program)) {}

DesktopOpener::~DesktopOpener() {
    ReapFinished();
}

bool DesktopOpener::Open(const std::string& address, std::string& error) {
    ReapFinished();
    const CleanSignals attributes;
    const QuietInput actions;
    // argv takes writable strings, hence the copies. The address is one argument, so spaces or "&"
    // in it are not split or interpreted.
    std::string program = _program;
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so strerror is given that and not errno.
    const int failed =
        posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(), argv, environ);
    if (failed != 0) {
        error = "cannot start " + _program + ": " + std::strerror(failed);
        return false;
    }
    _children.push_back(pid);
    return true;
}

void DesktopOpener::ReapFinished() {
    std::erase_if(_children, [](pid_t pid) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 for a child still running, which stays listed. ECHILD means there is no
        // such child left to wait for, so its id is dropped too.
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

}  // namespace orbitune
