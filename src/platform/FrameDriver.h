#pragma once

#include "platform/Input.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orbitune {

// What a player's stand-in (the autoplay bot, interface clicks) needs from a backend: run
// the game a frame at a time, and touch and type through the backend's own input path.
// Headless that is the scripted input on the virtual clock; in a window it is events in
// the window's queue, read like a real finger's.
class FrameDriver {
  public:
    virtual ~FrameDriver() = default;

    // One frame. False once the game should stop (its window was closed, it quit).
    virtual bool RunFrame() = 0;
    // Up to `count` frames, fewer when the game stops.
    virtual void RunFrames(int count) = 0;
    virtual std::int64_t framesRun() const = 0;
    // How long the coming frame will take, as far as the backend knows: fixed headless,
    // the last frame's real length in a window.
    virtual double frameSeconds() const = 0;

    // The primary pointer in viewport coordinates (0..1, origin bottom left), seen by the
    // next frame.
    virtual void PointerDown(glm::vec2 position) = 0;
    virtual void PointerMove(glm::vec2 position) = 0;
    virtual void PointerUp() = 0;
    // A key pressed and released, seen by the next frame.
    virtual void TapKey(KeyCode key) = 0;
    // A key held from the next frame on, until KeyUp.
    virtual void KeyDown(KeyCode key) = 0;
    virtual void KeyUp(KeyCode key) = 0;

    // A game controller of the driver's own (attached on first use): a button pressed and
    // released (down on the next frame, up on the one after), held, let go; a stick or
    // trigger moved (-1 to 1, y up; triggers 0 to 1).
    virtual void TapPadButton(PadButton button) = 0;
    virtual void PadButtonDown(PadButton button) = 0;
    virtual void PadButtonUp(PadButton button) = 0;
    virtual void MovePadAxis(PadAxis axis, float value) = 0;

    // The next frame reads the input `write` sets, over whatever the backend's own input
    // is (a replay played back: a window's pointer and keys must not steer it).
    virtual void ReplaceInput(const std::function<void(Input&)>& write) = 0;
    // Frames of exactly this length from now on (a replay plays on its recorded clock);
    // none: the backend's own.
    virtual void FixFrameSeconds(std::optional<double> seconds) = 0;

    // What the device's own keyboard and controllers pressed since the last call (a
    // window's; none headless): a watcher's presses, whatever input a replay puts in the
    // game's place.
    struct DevicePresses {
        std::vector<KeyCode> keys;
        std::vector<PadButton> padButtons;
    };
    virtual DevicePresses TakeDevicePresses() { return {}; }
    // Shows the game as it stands without running a frame of it (a paused replay), and
    // reads the device's events. False once the game should stop.
    virtual bool HoldFrame() { return true; }
    // Frames that are run but neither drawn nor paced (a replay seeking ahead).
    virtual void SetUnseen(bool unseen) { (void)unseen; }
};

}  // namespace orbitune
