#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace orbitune::test {

// A program run beside a test (a service the game talks to): started with its arguments,
// its standard output read line by line, stopped with SIGTERM when the test is done.
class ChildProcess {
  public:
    explicit ChildProcess(std::vector<std::string> argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return _pid > 0; }
    // The next line of its output, or empty when none came within `limit`.
    std::string ReadLine(std::chrono::milliseconds limit);
    void Stop();

  private:
    int _pid = -1;
    int _out = -1;
    std::string _buffer;
};

// Runs a command to its end; its exit status (-1 when it could not run). Quiet: its output
// goes nowhere.
int RunCommand(const std::vector<std::string>& argv, bool quiet = false);

}  // namespace orbitune::test
