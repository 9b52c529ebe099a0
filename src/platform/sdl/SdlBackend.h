#pragma once

#include "platform/Display.h"
#include "platform/Event.h"
#include "platform/FrameDriver.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlInputMapper.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct _SDL_Joystick;

namespace orbitune {

class AudioDevice;
class Engine;
class FrameRenderer;
class RenderTarget;
class SdlOverlay;

// The windowed game: an SDL2 window with an OpenGL ES 3.0 context, the renderer drawing
// the engine's scene and interface at every frame's render step, mouse and touch as the
// primary pointer, keys, and real frame times. Frames are paced by vsync, or by the
// engine's target frame rate when one is set (Time::targetFrameRate > 0).
//
// Before every frame the backend advances the engine's AudioDevice (engine.Get), so the
// song clock is latched once per frame.
//
//   SdlBackend backend(engine, options);
//   if (!backend.Open(error)) { ...fall back to headless... }
//   engine.Provide<Device>(&backend.device());
//   engine.Provide<Display>(&backend);
//   backend.Run();
//
// As a FrameDriver the caller runs the frames one at a time (the autoplay bot watched in
// the window); its pointer and keys are SDL events pushed into the window's queue, read by
// the input mapper like a real finger's and keyboard's. The bot's finger is a touch device
// of its own, so a mouse moved over the window does not mix with its drag. Its controller
// is one of SDL's virtual joysticks with a standard game-controller mapping: it is
// attached, found and opened as a plugged-in pad is, and its buttons and sticks reach the
// game as SDL's controller events.
//
// Game controllers come and go while the game runs (SDL's controller device events): each
// is opened as it arrives, for its buttons and sticks and for rumble.
//
// Full screen covers the desktop (SDL's fullscreen-desktop). The window is sized to the
// desktop itself before it goes full screen, and back to its windowed size after: with no
// window manager to do it, SDL would report the desktop's size for a window that stayed
// as it was, and the picture would be laid out for a surface it does not have.
class SdlBackend : public Display, public FrameDriver {
  public:
    struct Options {
        int width = 540;  // window size in screen units (portrait by default)
        int height = 960;
        bool fullscreen = false;
        // The game's picture takes this many screen units at the window's left, the full
        // height (0: the whole window); the rest is left to an overlay.
        int gameWidth = 0;
        // A window larger than the display's usable part is fitted on it and centred.
        bool fitOnDisplay = false;
        bool vsync = true;
        // Samples per pixel; below 0 the renderer chooses (none on a CPU rasteriser).
        int msaaSamples = -1;
        std::string title = "Orbitune";
        // Folder holding shaders/ and fonts/.
        std::string assetsDir;
        // Run this many frames, then stop (and write `screenshot` of the last one).
        std::optional<int> frames;
        std::optional<std::string> screenshot;
    };

    SdlBackend(Engine& engine, Options options);
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Opens the window, the GL context and the renderer. False, with `error` set, when
    // there is no display or no GLES 3 context to be had.
    bool Open(std::string& error);

    // Runs frames until the game quits, the window closes or `frames` have run. Returns 0,
    // or 1 when the screenshot asked for could not be written.
    int Run();
    // One frame: events, input, audio, the engine's frame (which draws), the swap and
    // the pacing. False once the game should stop.
    bool RunFrame() override;
    void RunFrames(int count) override;
    double frameSeconds() const override { return _frameSeconds; }
    // The moment the last frame was seen at (its input and its audio), in seconds on
    // SdlInputMapper::ClockSeconds()'s clock.
    double frameMoment() const { return _frameMoment; }
    void ReplaceInput(const std::function<void(Input&)>& write) override { _replacedInput = write; }
    void FixFrameSeconds(std::optional<double> seconds) override { _fixedFrameSeconds = seconds; }
    DevicePresses TakeDevicePresses() override;
    bool HoldFrame() override;
    void SetUnseen(bool unseen) override { _unseen = unseen; }

    // Pushed into the window's event queue, as the touch screen and keyboard would.
    void PointerDown(glm::vec2 position) override;
    void PointerMove(glm::vec2 position) override;
    void PointerUp() override;
    void TapKey(KeyCode key) override;
    void KeyDown(KeyCode key) override;
    void KeyUp(KeyCode key) override;
    void TapPadButton(PadButton button) override;
    void PadButtonDown(PadButton button) override;
    void PadButtonUp(PadButton button) override;
    void MovePadAxis(PadAxis axis, float value) override;

    // What the driver has put in the window's queue so far, by kind.
    struct PushedInput {
        long pointer = 0;     // finger events
        long keys = 0;        // key presses and releases
        long controller = 0;  // the virtual pad's buttons and axes
    };
    const PushedInput& pushedInput() const { return _pushed; }

    // Draws the scene as it is now (no time passes) into an off-screen copy of the window's
    // picture and writes it as a PNG. Logs and returns false on failure.
    bool CaptureFramePng(const std::string& path);

    // Raised with false when the window loses the focus (or the app goes to the
    // background on a phone), with true when it comes back.
    Event<bool> onApplicationFocus;
    // Raised with true when the app goes to the background: on a desktop its window is
    // hidden or minimised (another window taking the focus is not that), on a phone the
    // system sends it away; with false when it is back.
    Event<bool> onApplicationPause;
    // Raised with the path of a file dropped on the window.
    Event<std::string> onFileDropped;

    SdlDevice& device() { return *_device; }
    FrameRenderer& renderer() { return *_renderer; }
    SDL_Window* window() const { return _window; }
    // The picture's size in pixels (larger than the window's on high-DPI screens).
    glm::ivec2 drawableSize() const;
    glm::ivec2 windowSize() const;
    // The game's strip at the window's left (0: the whole window), once fitted on the
    // display.
    int gameWidth() const { return _options.gameWidth; }
    // The part of the window the game draws into and takes the pointer from.
    glm::ivec2 gameDrawableSize() const;
    glm::ivec2 gameWindowSize() const;
    std::int64_t framesRun() const override { return _framesRun; }
    // Samples per pixel the frames are drawn with (0: none).
    int msaaSamples() const { return _samples; }
    // Takes effect from the next frame; below 0 the renderer chooses.
    void SetMsaaSamples(int requested);

    // Display: full screen on a desktop (a phone's window is always full screen), and the
    // samples the renderer offers.
    bool offersFullscreen() const override;
    bool fullscreen() const override;
    void SetFullscreen(bool on) override;
    int maxMultisampling() const override;
    void SetMultisampling(int requested) override { SetMsaaSamples(requested); }

    // Feeds an event as if SDL had delivered it (tests, input injection).
    void HandleEvent(const void* sdlEvent);

    // Drawn over every frame and offered every event first (null: none). Not owned; set
    // it after Open and clear it before it goes.
    void SetOverlay(SdlOverlay* overlay) { _overlay = overlay; }
    void* glContext() const { return _context; }

    // SDL's video driver shows a real display (or the off-screen one was asked for).
    static bool HasDisplay();

  private:
    void PollEvents();
    void Draw();
    void Pace(std::uint64_t frameStart);
    void UpdateSwapInterval();
    void PushFinger(std::uint32_t type, glm::vec2 viewport);
    void PushKey(std::uint32_t type, KeyCode key);
    void HandleWindowEvent(std::uint8_t windowEvent);
    void SetBackground(bool hidden, bool minimised);
    // The driver's pad, attached (and found by the game) on first use; null when SDL has
    // no virtual joysticks.
    _SDL_Joystick* DriverPad();
    void SetDriverPadButton(PadButton button, bool down);
    void DetachDriverPad();
    // The desktop's rectangle of the display the window is on.
    bool DesktopBounds(int& x, int& y, int& width, int& height) const;
    void FitOnDisplay(int& x, int& y, int& width, int& height);

    Engine& _engine;
    Options _options;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _videoStarted = false;
    std::unique_ptr<FrameRenderer> _renderer;
    // Where a multisampled frame is drawn before it is copied to the window.
    std::unique_ptr<RenderTarget> _msaaTarget;
    int _samples = 0;
    std::unique_ptr<SdlDevice> _device;
    SdlInputMapper _input;
    std::function<void(Input&)> _replacedInput;
    std::optional<double> _fixedFrameSeconds;
    // The device's own presses since TakeDevicePresses; frames not drawn (seeking).
    DevicePresses _devicePresses;
    bool _unseen = false;
    // A held frame is drawn as it stands: nothing drawn moves on.
    bool _holding = false;
    float DrawSeconds() const;
    std::uint64_t _lastCounter = 0;
    std::int64_t _framesRun = 0;
    double _frameSeconds = 1.0 / 60.0;
    double _frameMoment = 0.0;
    // The pushed finger: which touch it is, and whether it is down.
    std::int64_t _fingerId = 0;
    bool _fingerDown = false;
    glm::vec2 _fingerAt{0.5f, 0.5f};
    int _swapTarget = -2;  // the frame rate the swap interval was last set for
    std::uint64_t _renderListener = 0;
    bool _quit = false;
    // Where the window was before it went full screen, to come back to.
    glm::ivec2 _windowedPosition{0};
    glm::ivec2 _windowedSize{0};
    SdlOverlay* _overlay = nullptr;
    bool _hidden = false;
    bool _minimised = false;
    bool _inBackground = false;
    _SDL_Joystick* _driverPad = nullptr;
    PushedInput _pushed;
    // Buttons the driver tapped: let go once the frame that saw them pressed has run.
    std::vector<PadButton> _padTapsPressed;
    std::vector<PadButton> _padTapsToRelease;
};

}  // namespace orbitune
