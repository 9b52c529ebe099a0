/*
 * Starts programs with fork and execv, either beside a test with their output piped back, or to
 * completion for an exit status. The piped output collects in a buffer from which lines are taken
 * one at a time. Stopping resets both handles to -1, which makes a second stop harmless.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orbitune::test {
namespace {

// The pointers refer into the caller's strings, which must outlive the result; execv needs the
// closing null.
std::vector<char*> Argv(std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (std::string& arg : argv) {
        out.push_back(arg.data());
    }
    out.push_back(nullptr);
    return out;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv) {
    int pipeFds[2];
    if (argv.empty() || pipe(pipeFds) != 0) {
        return;
    }
    // Built before the fork, so the child has nothing to allocate.
    std::vector<char*> args = Argv(argv);
    _pid = fork();
    if (_pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(args[0], args.data());
        // Reached only if execv fails; _exit skips the parent's exit handlers and buffered output.
        _exit(127);
    }
    // With this copy left open, reading would never see the end of the output.
    close(pipeFds[1]);
    _out = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    Stop();
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (_out >= 0) {
        const size_t end = _buffer.find('\n');
        if (end != std::string::npos) {
            // From "a\nb" this returns "a" and keeps "b" for the next call.
            std::string line = _buffer.substr(0, end);
            _buffer.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{_out, POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        char chunk[512];
        const ssize_t got = read(_out, chunk, sizeof chunk);
        if (got <= 0) {
            return {};
        }
        _buffer.append(chunk, static_cast<size_t>(got));
    }
    return {};
}

void ChildProcess::Stop() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
    }
    if (_out >= 0) {
        close(_out);
        _out = -1;
    }
}

int RunCommand(const std::vector<std::string>& command, bool quiet) {
    std::vector<std::string> argv = command;
    std::vector<char*> args = Argv(argv);
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        if (quiet) {
            const int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orbitune::test
