#include "autoplay/AutoplayWaits.h"

#include "content/Loader.h"
#include "platform/FrameDriver.h"
#include "scene/GameScene.h"

#include <thread>

namespace orbitune {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kLoadingLimit{120};

}  // namespace

AutoplayWaits::AutoplayWaits(GameScene& scene, FrameDriver& backend)
    : _scene(scene), _backend(backend) {}

bool AutoplayWaits::LoadingSong() const {
    return _scene.loader && _scene.loader->isLoadingSong();
}

bool AutoplayWaits::ForFrames(const Condition& condition, int maxFrames) const {
    // While the loader waits on a download or a decode, frames are not counted and a short
    // sleep now and then leaves the worker the processor.
    const auto deadline = Clock::now() + kLoadingLimit;
    int frames = 0;
    int waits = 0;
    while (!condition()) {
        const bool waitingOnThreads = LoadingSong();
        if (waitingOnThreads ? Clock::now() > deadline : frames >= maxFrames) {
            return false;
        }
        if (!_backend.RunFrame()) {
            return condition();
        }
        if (!waitingOnThreads) {
            ++frames;
        } else if (++waits % 8 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

bool AutoplayWaits::InRealTime(const Condition& condition, std::chrono::seconds limit,
                               const Condition& waitingOnThreads) const {
    const auto until = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= until || !_backend.RunFrame()) {
            return condition();
        }
        // Downloads and decodes run on their own threads; frames meanwhile cost little.
        if (!waitingOnThreads || waitingOnThreads()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

}  // namespace orbitune
