#include "platform/opener/DesktopOpener.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace orbitune {
namespace {

using namespace std::chrono_literals;

// A field of /proc/PID/status ("SigBlk", "SigIgn"), as its hex mask.
std::string StatusField(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(name + ":")) {
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
        }
    }
    return "missing";
}

// How the child ended, waiting at most `limit` of real time; -1 while it still runs.
int SignalThatEnded(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

// The game blocks its quit signals in every thread and may ignore some; the opened
// handler must start clean, so that a SIGTERM ends it.
TEST(DesktopOpenerTest, TheChildStartsWithNoBlockedSignalsAndTheGamesIgnoredOnesAtDefault) {
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGHUP);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &quit, &before);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGUSR1, &ignore, &previous);

    DesktopOpener opener("sleep");
    std::string error;
    const bool started = opener.Open("30", error);

    sigaction(SIGUSR1, &previous, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE(started) << error;
    ASSERT_EQ(opener.children().size(), 1u);
    const pid_t child = opener.children().front();

    EXPECT_EQ(StatusField(child, "SigBlk"), "0000000000000000");
    // glibc's own internal signals may be ignored by whoever started the suite.
    const unsigned long long ignored = std::stoull(StatusField(child, "SigIgn"), nullptr, 16);
    for (int signal : {SIGUSR1, SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EQ(ignored & (1ULL << (signal - 1)), 0u) << "signal " << signal << " is ignored";
    }
    kill(child, SIGTERM);
    const int ended = SignalThatEnded(child, 10s);
    EXPECT_EQ(ended, SIGTERM);
    if (ended < 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

TEST(DesktopOpenerTest, AMissingHandlerIsReportedAndNothingIsKept) {
    DesktopOpener opener("orbitune-no-such-opener");
    std::string error;
    EXPECT_FALSE(opener.Open("https://example.com/", error));
    EXPECT_NE(error.find("cannot start orbitune-no-such-opener"), std::string::npos) << error;
    EXPECT_TRUE(opener.children().empty());
}

}  // namespace
}  // namespace orbitune
