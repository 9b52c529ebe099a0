#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace orbitune {

// Hands an address to the desktop's handler (xdg-open) as a child process, without a
// shell. The game blocks its quit signals in every thread and may ignore others; a child
// inherits both across exec, so the child starts with an empty mask and every signal at
// its default, and a plain SIGTERM still ends it. Children are never waited for: the
// finished ones are reaped at the next open and when the opener goes.
class DesktopOpener {
  public:
    explicit DesktopOpener(std::string program = "xdg-open");
    ~DesktopOpener();
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

    // Starts the program with the address as its only argument; false with the reason in
    // `error` when it could not be started.
    bool Open(const std::string& address, std::string& error);

    // The children started and not yet reaped, oldest first.
    const std::vector<pid_t>& children() const { return _children; }

  private:
    void ReapFinished();

    std::string _program;
    std::vector<pid_t> _children;
};

}  // namespace orbitune
