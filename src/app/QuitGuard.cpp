#include "app/QuitGuard.h"

#include "platform/Engine.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace orbitune {
namespace {

// Sent by Finish to the guard's own thread, so it ends at once rather than at its next
// tick (a quick start and quit would otherwise wait for it).
int WakeSignal() {
    return SIGRTMIN + 1;
}

sigset_t QuitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// The quit signals and the wake: blocked in every thread, waited for by the guard's.
sigset_t GuardSignals() {
    sigset_t set = QuitSignals();
    sigaddset(&set, WakeSignal());
    return set;
}

// Async-signal-safe and lock-free: what the process says as it ends itself.
void Say(const char* line) {
    const ssize_t ignored = ::write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
}

}  // namespace

QuitGuard::QuitGuard() {
    const sigset_t set = GuardSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    _thread = std::thread([this] { Run(); });
}

QuitGuard::~QuitGuard() {
    Finish();
    if (_thread.joinable()) {
        _thread.join();
    }
}

void QuitGuard::Watch(Engine* engine) {
    std::lock_guard lock(_mutex);
    _engine = engine;
    if (_engine && signalled()) {
        _engine->RequestQuit();
    }
}

void QuitGuard::Arm() {
    {
        std::lock_guard lock(_mutex);
        if (!_deadline) {
            _deadline = std::chrono::steady_clock::now() + kLimit;
        }
    }
    _wake.notify_all();
}

void QuitGuard::Finish() {
    {
        std::lock_guard lock(_mutex);
        _finished = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) {
        pthread_kill(_thread.native_handle(), WakeSignal());
    }
}

void QuitGuard::Expire(const char* why) {
    Say(why);
    // Nothing more runs: no destructor, no exit handler that could wait on a thread.
    ::_exit(128 + (_signal.load() ? _signal.load() : SIGTERM));
}

void QuitGuard::Run() {
    const sigset_t set = GuardSignals();
    const timespec tick{0, 50 * 1000 * 1000};
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            if (_finished) {
                return;
            }
            if (_deadline && std::chrono::steady_clock::now() >= *_deadline) {
                Expire(
                    "orbitune: the game did not end within 2 s of being asked to quit; "
                    "ending it now\n");
            }
        }
        siginfo_t info{};
        const int received = sigtimedwait(&set, &info, &tick);
        if (received <= 0 || received == WakeSignal()) {
            continue;
        }
        if (_signal.exchange(received) != 0) {
            Expire("orbitune: asked to quit a second time; ending now\n");
        }
        {
            std::lock_guard lock(_mutex);
            if (_engine) {
                _engine->RequestQuit();
            }
        }
        Arm();
    }
}

}  // namespace orbitune
