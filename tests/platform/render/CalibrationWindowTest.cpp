#include "data/PrefKeys.h"
#include "platform/AudioSource.h"
#include "platform/Time.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlInputMapper.h"
#include "platform/ui/UiClick.h"
#include "support/GameplayFixture.h"
#include "ui/CalibrationPanel.h"
#include "ui/ViewController.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace orbitune::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Threads that keep cores busy while they live: a loaded machine.
class Load {
  public:
    explicit Load(int threads) {
        for (int i = 0; i < threads; ++i) {
            _threads.emplace_back([this] {
                volatile double sink = 1.0;
                while (!_stop.load(std::memory_order_relaxed)) {
                    for (int k = 0; k < 10000; ++k) {
                        sink = std::sqrt(sink + k);
                    }
                }
            });
        }
    }
    ~Load() {
        _stop = true;
        for (std::thread& t : _threads) {
            t.join();
        }
    }

  private:
    std::atomic<bool> _stop{false};
    std::vector<std::thread> _threads;
};

// A key pressed at `at` (seconds on the input mapper's clock) and let go 40 ms later, as
// events stamped with those times and queued from this thread whenever it gets to it.
void PushTap(SDL_Keycode key, double at) {
    const auto ticksAt = [](double moment) {
        const double ago = SdlInputMapper::ClockSeconds() - moment;
        return static_cast<Uint32>(std::lround(SDL_GetTicks() - ago * 1000.0));
    };
    for (const bool down : {true, false}) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.timestamp = ticksAt(down ? at : at + 0.04);
        SDL_PeepEvents(&event, 1, SDL_ADDEVENT, 0, 0);
    }
}

// The guided calibration in a real window on the real clock, the game held to 10 frames a
// second and the machine kept busy: taps 45 ms after each click, pushed into the window's
// queue by another thread with their own times, give 45 ms within 3.
TEST(CalibrationWindowTest, TapsWithTheirOwnTimesGive45MsAtTenFramesASecondUnderLoad) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    GameplaySceneOptions options;
    options.startupLoad = true;
    options.levels.push_back(GameplayScene::Level("Song", 1.0f, {GameplayScene::DiskRecord(2.0f)}));
    options.levels.back().isClipLoadedFromLocal = true;
    options.levels.back().audioClip = GameplayScene::SilentClip(30.0);
    GameplayScene game(std::move(options), CurrentTestName());
    game.prefs.SetInt(PrefKeys::FinishCount.name, 1);  // no free-ball offer in the way
    SdlBackend window(game.engine, {});
    std::string error;
    if (!window.Open(error)) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        GTEST_SKIP() << "No GLES window could be opened: " << error;
    }
    // Real time for everything; the bounds only guard against a hang.
    const auto runUntil = [&](const std::function<bool()>& condition, std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        while (!condition() && Clock::now() < until && window.RunFrame()) {
        }
        return condition();
    };
    ASSERT_TRUE(runUntil([&] { return game.view->IsShown(Screen::PlayScreen); },
                         std::chrono::seconds(120)));
    for (const char* button : {"PlayScreen/Content/Settings_Button",
                               "SettingsPopUp/Content/Card/Rows/Calibrate/Calibrate_Button",
                               "CalibrationPopUp/Content/Card/Ready/Start_Button"}) {
        ASSERT_TRUE(UiClick::ClickButton(window, game.engine.scene(), button)) << button;
    }
    auto* panel = game.view->GetPopUp<CalibrationPanel>(PopUp::CalibrationPopUp);
    ASSERT_TRUE(
        runUntil([&] { return panel->clickTrack()->time() > 0.0; }, std::chrono::seconds(60)));

    game.engine.time().SetTargetFrameRate(10);
    const Load load(4);
    // The track plays on the frames' clock: where it started, on the input's clock.
    const double started = window.frameMoment() - panel->clickTrack()->time();
    const std::vector<double> beats = panel->beats();
    std::thread tapper([&] {
        for (const double beat : beats) {
            const double at = started + beat + 0.045;
            const double wait = at - SdlInputMapper::ClockSeconds();
            if (wait > 0.0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
            PushTap(SDLK_SPACE, at);
        }
    });
    const int64_t firstFrame = window.framesRun();
    const auto collecting = Clock::now();
    const bool done = runUntil([&] { return panel->stage() == CalibrationPanel::Stage::Result; },
                               std::chrono::seconds(120));
    const double seconds = std::chrono::duration<double>(Clock::now() - collecting).count();
    tapper.join();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    ASSERT_TRUE(done);

    const double framesPerSecond = static_cast<double>(window.framesRun() - firstFrame) / seconds;
    EXPECT_LT(framesPerSecond, 11.0) << "the game ran faster than it was held to";
    const OffsetEstimator::Estimate& estimate = panel->estimate();
    ASSERT_TRUE(estimate.valid) << estimate.reason;
    EXPECT_NEAR(estimate.offsetMs, 45.0, 3.0)
        << framesPerSecond << " frames a second, spread " << estimate.spreadMs << " ms";
    EXPECT_EQ(estimate.tapsUsed, static_cast<int>(beats.size()));
    std::printf("calibration at %.1f frames a second under load: %.1f ms (spread %.1f ms)\n",
                framesPerSecond, estimate.offsetMs, estimate.spreadMs);
}

}  // namespace
}  // namespace orbitune::testing
