/*
 * Runs one child process at a time, tracked by pid, with -1 meaning none. Running polls without
 * blocking and also reaps an ended child, so an exit status appears only after such a poll, made
 * directly or through Start.
 */
#include "platform/ProgramLauncher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace orbitune {

ProgramLauncher::~ProgramLauncher() {
    if (Running()) {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
}

std::string ProgramLauncher::OwnProgram() {
    // With an error code the lookup doesn't throw; failure gives an empty path, which Start
    // refuses.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

bool ProgramLauncher::Start(const std::string& program, const std::vector<std::string>& arguments,
                            std::string& error) {
    if (Running()) {
        error = "one is running already";
        return false;
    }
    if (program.empty()) {
        error = "no program to start";
        return false;
    }
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    // Pointers are taken only after the insert, which may move the strings.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Returns the error number itself; the path is used without a PATH search.
    const int failed = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        error = std::strerror(failed);
        return false;
    }
    _pid = pid;
    _status.reset();
    return true;
}

bool ProgramLauncher::Running() {
    if (_pid <= 0) {
        return false;
    }
    int raw = 0;
    const pid_t done = waitpid(_pid, &raw, WNOHANG);
    if (done == 0) {
        return true;
    }
    // Exit code 3 is kept as 3; death by signal becomes -1.
    _status = done == _pid && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    _pid = -1;
    return false;
}

}  // namespace orbitune
