/*
 * Plays submitted replays in separate worker processes and returns each verdict through a future.
 * Submit queues a replay, one of the pool's threads takes it in Work, and Verify writes it to that
 * thread's own child process and reads back a JSON answer, both sent as a length and then the
 * bytes. RunWorker is the child's side of that exchange. The queue and _stopping are shared under
 * _mutex, while a Child belongs to one thread and needs no lock.
 */
#include "VerifierPool.h"

#include "platform/Log.h"
#include "replay/ReplayPlayer.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

extern char** environ;

namespace orbitune::server {

namespace {

// A replay a worker takes, at most: the format's own limit.
constexpr std::uint32_t kMaxMessage = 8 * 1024 * 1024;

// A pipe may take only part of the data, so the rest is offered again until all of it is written.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Reads exactly `size` bytes, giving up at `deadline` (none: waits).
bool ReadAll(int fd, char* data, size_t size,
             std::optional<std::chrono::steady_clock::time_point> deadline) {
    while (size > 0) {
        if (deadline) {
            // Worked out anew each round, so many small reads cannot stretch the deadline. Less
            // than a millisecond left counts as none, and poll never gets a negative timeout,
            // which would wait forever.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd wait{fd, POLLIN, 0};
            const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return false;
            }
        }
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is end of file: the other side closed the pipe, as happens when a worker dies.
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// The length goes first, low byte first: 300 bytes are announced as 44, 1, 0, 0.
bool WriteMessage(int fd, const std::string& message) {
    const auto size = static_cast<std::uint32_t>(message.size());
    const unsigned char header[4] = {
        static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
        static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
    return WriteAll(fd, reinterpret_cast<const char*>(header), 4) &&
           WriteAll(fd, message.data(), message.size());
}

std::optional<std::string> ReadMessage(
    int fd, std::optional<std::chrono::steady_clock::time_point> deadline) {
    unsigned char header[4];
    if (!ReadAll(fd, reinterpret_cast<char*>(header), 4, deadline)) {
        return std::nullopt;
    }
    const std::uint32_t size = header[0] | (header[1] << 8) | (header[2] << 16) |
                               (static_cast<std::uint32_t>(header[3]) << 24);
    // Checked before the buffer is allocated, as a garbled header could ask for almost 4 GiB.
    if (size > kMaxMessage) {
        return std::nullopt;
    }
    std::string message(size, '\0');
    if (!ReadAll(fd, message.data(), size, deadline)) {
        return std::nullopt;
    }
    return message;
}

nlohmann::json ClaimJson(const RunSummary& claim) {
    return {{"outcome", RunOutcomeName(claim.outcome)},
            {"score", claim.score},
            {"hits", claim.hits},
            {"misses", claim.misses},
            {"obstacles", claim.obstacles},
            {"health", claim.health},
            {"diamonds", claim.diamonds},
            {"frames", claim.frames}};
}

}  // namespace

VerifierPool::VerifierPool(Options options) : _options(std::move(options)) {
    // A worker that dies while its replay is written must not take the server with it.
    ::signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < _options.workers; ++i) {
        _threads.emplace_back([this] { Work(); });
    }
}

// Lets each thread finish the replay it is on, then answers those still queued, so that no waiting
// future is left with a broken promise.
VerifierPool::~VerifierPool() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (std::thread& thread : _threads) {
        thread.join();
    }
    for (Job& job : _queue) {
        job.promise.set_value(Verdict{"the server is stopping", false, "", true});
    }
}

std::optional<std::future<Verdict>> VerifierPool::Submit(std::string replay) {
    std::future<Verdict> verdict;
    {
        std::lock_guard lock(_mutex);
        // Only waiting replays count: with 2 workers busy and a capacity of 64, up to 66 can be
        // pending.
        if (_stopping || static_cast<int>(_queue.size()) >= _options.queueCapacity) {
            return std::nullopt;
        }
        Job job{std::move(replay), {}};
        verdict = job.promise.get_future();
        _queue.push_back(std::move(job));
    }
    _wake.notify_one();
    return verdict;
}

// One thread's loop with its one child, which is started by the first replay and kept for the next
// ones.
void VerifierPool::Work() {
    Child child;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            // Stopping goes before queued jobs; the destructor answers those.
            if (_stopping) {
                break;
            }
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        job.promise.set_value(Verify(child, job.replay));
    }
    Stop(child);
}

bool VerifierPool::Start(Child& child) {
    int request[2];
    int answer[2];
    // Close-on-exec keeps these ends out of other workers started meanwhile; the copies made by
    // adddup2 below stay open in the child.
    if (::pipe2(request, O_CLOEXEC) != 0) {
        return false;
    }
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        ::close(request[0]);
        ::close(request[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, request[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answer[1], STDOUT_FILENO);
    std::vector<std::string> words{_options.program};
    words.insert(words.end(), _options.arguments.begin(), _options.arguments.end());
    std::vector<char*> argv;
    // argv points into words, so words must not change until the spawn is done.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, _options.program.c_str(), &actions, nullptr, argv.data(), environ);
    // The worker has its own copies by now. If this process kept answer[1] open, reading answer[0]
    // would never meet end of file after the worker's death.
    posix_spawn_file_actions_destroy(&actions);
    ::close(request[0]);
    ::close(answer[1]);
    if (failed != 0) {
        Log::Error("Cannot start a verification worker (" + _options.program +
                   "): " + std::strerror(failed));
        ::close(request[1]);
        ::close(answer[0]);
        return false;
    }
    child = Child{pid, request[1], answer[0]};
    return true;
}

// Does nothing when no child is running. The waitpid after the kill collects the process, which
// would otherwise stay as a zombie.
void VerifierPool::Stop(Child& child) {
    if (child.pid < 0) {
        return;
    }
    ::close(child.toChild);
    ::close(child.fromChild);
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, nullptr, 0);
    child = Child{};
}

Verdict VerifierPool::Verify(Child& child, const std::string& replay) {
    if (child.pid < 0 && !Start(child)) {
        return Verdict{"no verification worker could be started", false, "", true};
    }
    const auto deadline = std::chrono::steady_clock::now() + _options.timeout;
    std::optional<std::string> answer;
    if (WriteMessage(child.toChild, replay)) {
        answer = ReadMessage(child.fromChild, deadline);
    }
    if (!answer) {
        Log::Error("A verification worker failed or overran its " +
                   std::to_string(_options.timeout.count()) + " s; it is started again");
        // A late answer would otherwise be read as the next replay's. With the child cleared, the
        // next Verify starts a new one.
        Stop(child);
        return Verdict{"the verification did not finish", false, "", true};
    }
    const nlohmann::json parsed = nlohmann::json::parse(*answer, nullptr, false);
    // Text that does not parse is no object either, as parsing here reports failure by value
    // instead of throwing.
    if (!parsed.is_object()) {
        Stop(child);
        return Verdict{"the verification worker answered nonsense", false, "", true};
    }
    Verdict verdict;
    verdict.error = parsed.value("error", "");
    verdict.matchesClaim = parsed.value("matchesClaim", false);
    if (parsed.contains("result")) {
        verdict.result = parsed["result"].dump();
    }
    return verdict;
}

// Answers one replay at a time until no further message can be read, then returns 0; returns 1
// when an answer cannot be written.
int VerifierPool::RunWorker(const std::string& assetsDir) {
    // Answers go to a descriptor of their own; anything else printed goes to the log.
    const int answers = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ReplayPlayer::Options options;
    options.assetsDir = assetsDir;
    while (std::optional<std::string> replay = ReadMessage(STDIN_FILENO, std::nullopt)) {
        const ReplayResult played = ReplayPlayer::Play(*replay, options);
        nlohmann::json answer = {{"error", played.error}, {"matchesClaim", played.matchesClaim()}};
        if (played.result) {
            answer["result"] = ClaimJson(*played.result);
        }
        if (!WriteMessage(answers, answer.dump())) {
            return 1;
        }
    }
    return 0;
}

}  // namespace orbitune::server
