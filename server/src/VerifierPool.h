#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orbitune::server {

// What playing a replay again gave.
struct Verdict {
    // Empty when the replay was played; else why it was refused or could not be played.
    std::string error;
    // Played, and the result equals the replay's claim.
    bool matchesClaim = false;
    // The played run's numbers ("outcome", "score", ...), as JSON text.
    std::string result;
    // The worker failed (crashed, timed out): the replay is not to blame.
    bool workerFailed = false;
};

// A fixed number of verification workers behind a bounded queue. The game's simulation
// keeps single instances, so each worker is a process of its own (the server run with
// --verify-worker), fed one replay at a time over a pipe; one that dies or overruns its
// time is killed and started again for the next replay.
class VerifierPool {
  public:
    struct Options {
        std::string program;  // the worker's executable
        std::vector<std::string> arguments;
        int workers = 2;
        int queueCapacity = 64;
        std::chrono::seconds timeout{30};
    };

    explicit VerifierPool(Options options);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // Queues a replay's bytes; null when the queue is full.
    std::optional<std::future<Verdict>> Submit(std::string replay);

    // The child's side: reads replays from standard input and answers each on standard
    // output until the input ends. Returns the process's exit status.
    static int RunWorker(const std::string& assetsDir);

  private:
    struct Job {
        std::string replay;
        std::promise<Verdict> promise;
    };
    struct Child {
        int pid = -1;
        int toChild = -1;
        int fromChild = -1;
    };

    void Work();
    bool Start(Child& child);
    void Stop(Child& child);
    Verdict Verify(Child& child, const std::string& replay);

    const Options _options;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _queue;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace orbitune::server
