#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace orbitune {

class Engine;

// Makes a quit always quit. Built first in main(), before any other thread, it takes
// SIGTERM, SIGINT and SIGHUP away from every thread (they inherit the mask) and waits for
// them on a thread of its own: one asks the engine to quit, which the frame loop sees at
// its next frame, and the store commits as the game shuts down. From then on, and from the
// moment the game starts shutting down for any other reason (the window closed), the game
// has kLimit to end: should any thread hold it up (a download, a parse, a join), the
// process ends itself then, with the store as last committed. A second signal ends it at
// once.
class QuitGuard {
  public:
    static constexpr std::chrono::milliseconds kLimit{1900};

    QuitGuard();
    ~QuitGuard();
    QuitGuard(const QuitGuard&) = delete;
    QuitGuard& operator=(const QuitGuard&) = delete;

    // The engine a signal asks to quit (null: none). Main thread; cleared before the
    // engine goes.
    void Watch(Engine* engine);
    // The game is shutting down: it must be over within kLimit.
    void Arm();
    // The game is over; the guard's thread ends.
    void Finish();

    bool signalled() const { return _signal.load() != 0; }

  private:
    void Run();
    void Expire(const char* why);

    std::mutex _mutex;
    std::condition_variable _wake;
    Engine* _engine = nullptr;
    std::optional<std::chrono::steady_clock::time_point> _deadline;
    bool _finished = false;
    std::atomic<int> _signal{0};
    std::thread _thread;
};

}  // namespace orbitune
