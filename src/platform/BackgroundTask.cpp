#include "platform/BackgroundTask.h"

namespace orbitune {

BackgroundTask::~BackgroundTask() {
    if (_thread.joinable()) {
        _thread.join();
    }
}

void BackgroundTask::Start(std::function<void()> body) {
    // The thread of the last piece has ended its work; only its exit is left.
    if (_thread.joinable()) {
        _thread.join();
    }
    _busy = true;
    _thread = std::thread([this, body = std::move(body)] {
        body();
        _busy = false;
    });
}

}  // namespace orbitune
