/*
 * Runs the engine inside an SDL window with an OpenGL ES 3 context. Open makes the window, context
 * and renderer; RunFrame then repeats until a quit or a frame limit ends it. Each frame drains
 * SDL's queue into the input mapper, steps the engine once, which calls Draw back through its
 * render listener, then swaps and paces. Driver methods such as PointerDown, TapKey and
 * TapPadButton feed synthetic input in through SDL, so it takes the same path as real devices.
 * Without a window from Open, RunFrame and HoldFrame just return false.
 */
#include "platform/sdl/SdlBackend.h"

#include "platform/AudioDevice.h"
#include "platform/DataPaths.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/GlDriverPin.h"
#include "platform/render/Multisampling.h"
#include "platform/render/PngWriter.h"
#include "platform/render/RenderTarget.h"
#include "platform/sdl/SdlOverlay.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

namespace orbitune {

namespace {

// The first frame has no earlier counter value to measure from, so it is given this length.
constexpr double kFirstFrameSeconds = 1.0 / 60.0;
// The touch device the pushed finger belongs to: neither the mouse's nor a real screen's.
constexpr SDL_TouchID kDriverTouch = 0x4f5442;

// Multisampling is done in an off-screen target of the renderer's choosing, so the window's
// own buffer has none (and no stencil: nothing draws with one).
void SetContextAttributes() {
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before SDL_CreateWindow; setting them later changes nothing for an existing window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

}  // namespace

SdlBackend::SdlBackend(Engine& engine, Options options)
    : _engine(engine), _options(std::move(options)) {
    if (_options.assetsDir.empty()) {
        _options.assetsDir = DataPaths::BundledAssetsDir();
    }
}

// Undoes Open in reverse order. Each step checks what was really created, so a backend whose Open
// failed halfway is torn down by the same path.
SdlBackend::~SdlBackend() {
    DetachDriverPad();
    if (_renderListener) {
        // The listener's lambda captures this, and the engine outlives the backend, so a render
        // after this point must not reach Draw.
        _engine.onRender.RemoveListener(_renderListener);
    }
    if (_context) {
        // GL objects can only be deleted while their context is current, so the renderer and the
        // multisample target go between this call and SDL_GL_DeleteContext.
        SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
        _renderer.reset();
        _msaaTarget.reset();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    if (_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

// On failure this fills error and returns false at once, leaving whatever was already opened in
// the members for the destructor to release.
bool SdlBackend::Open(std::string& error) {
    // Clicks stay clicks (no mirrored touches); touches still arrive as fingers, and their
    // mirrored mouse events are skipped by the input mapper.
    // The application takes the quit signals itself (SDL would turn them into a quit event
    // that a busy frame never reads).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // A missing controller subsystem costs the controllers and nothing else.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // Set as soon as the subsystem is up, so the destructor balances the init even when a later
    // step fails.
    _videoStarted = true;
    if (!HasDisplay()) {
        error = "no display";
        return false;
    }
    // Files dropped on the window (the player's own songs).
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    // The X server's own events, for the time each key and button was pressed.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && std::string_view(driver) == "x11") {
        // SDL keeps these events disabled by default, and they stay off on the other video
        // drivers.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    PinGlDriverLibraries();

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int width = _options.width;
    int height = _options.height;
    if (_options.fitOnDisplay) {
        FitOnDisplay(x, y, width, height);
    }
    // Remembered before full screen can overwrite the locals, so SetFullscreen(false) has a size
    // and place to return to. The position may still be SDL_WINDOWPOS_CENTERED, which
    // SDL_SetWindowPosition accepts too.
    _windowedSize = {width, height};
    _windowedPosition = {x, y};
    if (_options.fullscreen && offersFullscreen()) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The result can be ignored: when the bounds cannot be read the four values stay as they
        // are, and the window is created with its windowed geometry and the full screen flag.
        DesktopBounds(x, y, width, height);
    }
    SetContextAttributes();
    _window = SDL_CreateWindow(_options.title.c_str(), x, y, width, height, flags);
    if (_window) {
        _context = SDL_GL_CreateContext(_window);
    }
    // The context is null both when the window failed and when the context did, so one check
    // reports either.
    if (!_context) {
        error = std::string("no OpenGL ES 3.0 window: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
    // These queries need the context to be current. Epoxy gives the version as major times ten
    // plus minor, so 30 means 3.0; a desktop GL context is refused whatever its version.
    if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
        error = "the window's context is not OpenGL ES 3";
        return false;
    }
    UpdateSwapInterval();
    _samples = Multisampling::Choose(_options.msaaSamples);

    _renderer = std::make_unique<FrameRenderer>(_options.assetsDir);
    // Made after FitOnDisplay, which may have narrowed gameWidth, so the device gets the width
    // that is really used.
    _device = std::make_unique<SdlDevice>(_window, &_engine.time(), _options.gameWidth);
    _renderListener = _engine.onRender.AddListener([this] { Draw(); });
    const glm::ivec2 pixels = drawableSize();
    Log::Info("Window " + std::to_string(pixels.x) + "x" + std::to_string(pixels.y) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", multisampling " +
              (_samples > 0 ? std::to_string(_samples) + "x" : std::string("off")));
    return true;
}

// With SDL_VIDEODRIVER unset, ending up on the off-screen driver gives false and Open fails; with
// it set to offscreen, the same driver gives true.
bool SdlBackend::HasDisplay() {
    // Without a display SDL falls back to its off-screen driver: a window nobody sees that
    // runs until killed. That driver counts only when asked for (tests, CI).
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen =
        driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
    // The hint reads the environment variable of the same name when it is not set itself.
    return !offscreen || SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
}

// Size in pixels. On a high-DPI display it can be larger than windowSize, which is in the window's
// own units; mixing the two misplaces the game's strip. Both are zero without a window.
glm::ivec2 SdlBackend::drawableSize() const {
    glm::ivec2 size(0);
    if (_window) {
        SDL_GL_GetDrawableSize(_window, &size.x, &size.y);
    }
    return size;
}

glm::ivec2 SdlBackend::windowSize() const {
    glm::ivec2 size(0);
    if (_window) {
        SDL_GetWindowSize(_window, &size.x, &size.y);
    }
    return size;
}

bool SdlBackend::offersFullscreen() const {
    const std::string_view platform = SDL_GetPlatform();
    return platform != "Android" && platform != "iOS";
}

// SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this mask catches the
// desktop mode used here.
bool SdlBackend::fullscreen() const {
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// A window larger than the display's usable part is made to fit it, centred on it, so no
// part of it is off the screen; the game's strip keeps its portrait shape.
void SdlBackend::FitOnDisplay(int& x, int& y, int& width, int& height) {
    SDL_Rect usable;
    // Only the first display is considered. If its usable area cannot be read, the caller's size
    // and position stand.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        return;
    }
    if (height > usable.h) {
        if (_options.gameWidth > 0) {
            // Needs the old height, so it comes before height is cut. A strip 600 wide in a window
            // 1200 high, on a display with 900 usable, becomes 600 * 900 / 1200 = 450. The
            // window's own width is only clipped, not scaled.
            _options.gameWidth = std::max(1, _options.gameWidth * usable.h / height);
        }
        height = usable.h;
    }
    width = std::min(width, usable.w);
    x = usable.x + (usable.w - width) / 2;
    y = usable.y + (usable.h - height) / 2;
}

// Uses the window's display, or the first one while Open has no window yet. SDL reports a failed
// lookup as a negative index, which is raised to 0. When this returns false the outputs are
// untouched.
bool SdlBackend::DesktopBounds(int& x, int& y, int& width, int& height) const {
    const int index = _window ? std::max(0, SDL_GetWindowDisplayIndex(_window)) : 0;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) != 0) {
        return false;
    }
    x = bounds.x;
    y = bounds.y;
    width = bounds.w;
    height = bounds.h;
    return true;
}

void SdlBackend::SetFullscreen(bool on) {
    // Refusing a change to the current state also protects the saved windowed geometry: a second
    // request for full screen would otherwise save the full screen size over it.
    if (!_window || !offersFullscreen() || on == fullscreen()) {
        return;
    }
    if (on) {
        // Saved before the window is stretched over the display below, or leaving full screen
        // would restore the desktop's size.
        SDL_GetWindowPosition(_window, &_windowedPosition.x, &_windowedPosition.y);
        SDL_GetWindowSize(_window, &_windowedSize.x, &_windowedSize.y);
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        if (DesktopBounds(x, y, width, height)) {
            SDL_SetWindowPosition(_window, x, y);
            SDL_SetWindowSize(_window, width, height);
        }
    }
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("The window cannot change to full screen: ") + SDL_GetError());
        return;
    }
    if (!on) {
        SDL_SetWindowSize(_window, _windowedSize.x, _windowedSize.y);
        SDL_SetWindowPosition(_window, _windowedPosition.x, _windowedPosition.y);
    }
    Log::Info(on ? "Full screen on" : "Full screen off");
}

int SdlBackend::maxMultisampling() const {
    // The limit can only be asked of a context, so before Open succeeds the answer is 0.
    if (!_context) {
        return 0;
    }
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    return std::max(0, static_cast<int>(most));
}

// The game's part of the window, in window units. A gameWidth of 0 or less means the whole window;
// with a gameWidth of 405, a 1280x720 window gives 405x720.
glm::ivec2 SdlBackend::gameWindowSize() const {
    glm::ivec2 size = windowSize();
    if (_options.gameWidth > 0) {
        size.x = std::min(size.x, _options.gameWidth);
    }
    return size;
}

glm::ivec2 SdlBackend::gameDrawableSize() const {
    glm::ivec2 pixels = drawableSize();
    const glm::ivec2 window = windowSize();
    if (_options.gameWidth > 0 && window.x > 0) {
        // Converts gameWidth from window units to pixels: 450 in a window 1600 units and 3200
        // pixels wide is 450 * 3200 / 1600 = 900. The check on window.x keeps the division from a
        // zero width.
        pixels.x = std::min(pixels.x, _options.gameWidth * pixels.x / window.x);
    }
    return pixels;
}

// RunFrame calls this every frame, and it does nothing until the engine's target frame rate
// differs from the last one seen. It needs the context to be current.
void SdlBackend::UpdateSwapInterval() {
    const int target = _engine.time().targetFrameRate();
    if (target == _swapTarget) {
        return;
    }
    _swapTarget = target;
    // Vsync paces the frames; a target frame rate below the display's is kept by sleeping.
    if (_options.vsync && SDL_GL_SetSwapInterval(-1) != 0) {
        // Interval -1 asks for adaptive vsync, which shows a late frame at once instead of waiting
        // for the next refresh. Where it is not supported the call fails and plain vsync is used.
        SDL_GL_SetSwapInterval(1);
    } else if (!_options.vsync) {
        SDL_GL_SetSwapInterval(0);
    }
}

// The pointer must be to an SDL_Event. The overlay sees everything but a quit first, and an event
// it takes goes no further.
void SdlBackend::HandleEvent(const void* sdlEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (_overlay && event.type != SDL_QUIT && _overlay->HandleEvent(event)) {
        return;
    }
    switch (event.type) {
        case SDL_QUIT:
            // While the overlay holds the quit, neither the loop nor the engine is told of it.
            if (_overlay && _overlay->HoldQuit()) {
                return;
            }
            _quit = true;
            _engine.RequestQuit();
            return;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window.event);
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            // Focus is lost before the pause and, on the way back, regained after the resume, so
            // listeners see the two nested.
            onApplicationFocus.Invoke(false);
            SetBackground(true, _minimised);
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            SetBackground(false, _minimised);
            onApplicationFocus.Invoke(true);
            return;
        case SDL_KEYDOWN:
            // Auto-repeats still reach the input mapper below, but only the first press counts as
            // a device press.
            if (!event.key.repeat) {
                if (const KeyCode key = SdlInputMapper::KeyFor(event.key.keysym.sym);
                    key != KeyCode::None) {
                    _devicePresses.keys.push_back(key);
                }
            }
            _input.Handle(event, gameWindowSize());
            return;
        case SDL_CONTROLLERBUTTONDOWN:
            if (const auto button = SdlInputMapper::PadButtonFor(event.cbutton.button)) {
                _devicePresses.padButtons.push_back(*button);
            }
            _input.Handle(event, gameWindowSize());
            return;
        case SDL_DROPFILE:
            if (event.drop.file) {
                const std::string path = event.drop.file;
                // SDL hands over ownership of the dropped path, so it is copied first and then
                // freed here.
                SDL_free(event.drop.file);
                onFileDropped.Invoke(path);
            }
            return;
        case SDL_CONTROLLERDEVICEADDED:
            if (_device) {
                // For an added controller, which is a device index; for a removed one it is an
                // instance id. The two numberings are not interchangeable.
                _device->AddController(event.cdevice.which);
            }
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (_device) {
                _device->RemoveController(event.cdevice.which);
            }
            _input.Handle(event, gameWindowSize());
            return;
        default:
            _input.Handle(event, gameWindowSize());
            return;
    }
}

void SdlBackend::HandleWindowEvent(std::uint8_t windowEvent) {
    switch (windowEvent) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            onApplicationFocus.Invoke(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            onApplicationFocus.Invoke(false);
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            SetBackground(true, _minimised);
            break;
        case SDL_WINDOWEVENT_SHOWN:
            SetBackground(false, _minimised);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            SetBackground(_hidden, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            SetBackground(_hidden, false);
            break;
        default:
            break;
    }
}

// Two independent reasons for being in the background are merged, and listeners hear only changes
// of the result. Hiding and then minimising gives one pause; showing the window again changes
// nothing while it is still minimised, and restoring it then gives the resume.
void SdlBackend::SetBackground(bool hidden, bool minimised) {
    _hidden = hidden;
    _minimised = minimised;
    const bool background = hidden || minimised;
    if (background != _inBackground) {
        _inBackground = background;
        onApplicationPause.Invoke(background);
    }
}

// Empties the record as it is read, so each press is handed out once.
FrameDriver::DevicePresses SdlBackend::TakeDevicePresses() {
    return std::exchange(_devicePresses, {});
}

// Shows the current scene again without stepping the engine, while events are still taken in. It
// leaves _lastCounter alone, so the time held counts towards the next measured frame.
bool SdlBackend::HoldFrame() {
    if (!_window || _quit) {
        return false;
    }
    const std::uint64_t start = SDL_GetPerformanceCounter();
    PollEvents();
    if (_quit || _engine.quitRequested()) {
        return false;
    }
    // Makes DrawSeconds return 0, so the renderer is told that no time has passed for this
    // repeated picture.
    _holding = true;
    Draw();
    _holding = false;
    SDL_GL_SwapWindow(_window);
    Pace(start);
    return true;
}

void SdlBackend::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        HandleEvent(&event);
    }
}

float SdlBackend::DrawSeconds() const {
    return _holding ? 0.0f : _engine.time().deltaTime();
}

void SdlBackend::Draw() {
    // An unseen backend skips drawing here, and RunFrame skips the swap and the pacing, so its
    // frames run without waiting on the display or the clock.
    if (!_renderer || _unseen) {
        return;
    }
    const glm::ivec2 window = drawableSize();
    const glm::ivec2 size = gameDrawableSize();
    if (_device) {
        const double now = SdlDevice::Now();
        _renderer->shake = _device->cue().Shake(now, size.y);
        _renderer->flash = _device->cue().Flash(now);
    }
    if (_samples == 0) {
        _msaaTarget.reset();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        _renderer->Draw(_engine.scene(), size.x, size.y, DrawSeconds());
    } else {
        // The target covers the game's part only and is rebuilt when that part changes size.
        if (!_msaaTarget || _msaaTarget->width() != size.x || _msaaTarget->height() != size.y) {
            _msaaTarget = std::make_unique<RenderTarget>(size.x, size.y, _samples);
        }
        _msaaTarget->Bind();
        _renderer->Draw(_engine.scene(), size.x, size.y, DrawSeconds());
        if (size != window) {
            // The copy covers the game's part only.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // The back buffer's content is undefined after a swap, so the area beside the game's
            // strip has to be painted black each frame.
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        _msaaTarget->CopyTo(0);
    }
    if (_overlay) {
        // The overlay comes last and straight onto the window's own buffer, at the full window
        // size and not the strip's.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        _overlay->EndFrame(window.x, window.y);
    }
}

void SdlBackend::SetMsaaSamples(int requested) {
    _options.msaaSamples = requested;
    if (_context) {
        _samples = Multisampling::Choose(requested);
        // Dropping the target makes the next Draw build one with the new sample count, since Draw
        // itself compares only sizes. Before Open, just the request is stored and Open chooses
        // from it.
        _msaaTarget.reset();
    }
}

void SdlBackend::Pace(std::uint64_t frameStart) {
    const int target = _engine.time().targetFrameRate();
    if (target <= 0) {
        return;
    }
    // At a target of 50 the period is 20 ms, so a frame that took 8 ms sleeps 11 ms. Time spent
    // blocked in the swap counts as spent, and a frame over its period does not sleep.
    const double period = 1.0 / target;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
    // Sleep a little short and let vsync (if any) take the rest.
    const double wait = period - spent - 0.001;
    if (wait > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

// Returns false when the loop should end: no window, a quit from SDL or the engine, or the frame
// limit reached. The frame that reaches the limit has been run in full.
bool SdlBackend::RunFrame() {
    if (!_window || _quit) {
        return false;
    }
    // The driver's taps were pressed in the frame before: they are let go in this one.
    for (PadButton button : _padTapsToRelease) {
        SetDriverPadButton(button, false);
    }
    // A tap made before one frame is down during that frame and let go at the start of the next.
    // SDL samples a virtual pad's state when it updates joysticks, so a press and release between
    // two updates would go unnoticed.
    _padTapsToRelease = std::move(_padTapsPressed);
    _padTapsPressed.clear();
    const std::uint64_t start = SDL_GetPerformanceCounter();
    PollEvents();
    if (_quit) {
        return false;
    }
    UpdateSwapInterval();
    // The frame is seen at one moment, after its events: its length runs from the last
    // one, the presses' ages are taken against it and the audio latches there.
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double frameSeconds = _lastCounter == 0
                                    ? kFirstFrameSeconds
                                    : static_cast<double>(now - _lastCounter) / frequency;
    _lastCounter = now;
    // A fixed frame length replaces the measured one for the engine and the audio, while
    // _frameMoment stays on the real counter.
    _frameSeconds = _fixedFrameSeconds.value_or(frameSeconds);
    _frameMoment = static_cast<double>(now) / frequency;
    _input.Apply(_engine.input(), _frameMoment);
    _engine.input().SetPadCount(_device ? _device->controllerCount() : 0);
    if (_replacedInput) {
        // Runs after the mapper and the pad count have been applied, so it has the last word on
        // this frame's input. It is cleared afterwards and so serves a single frame.
        _replacedInput(_engine.input());
        _replacedInput = nullptr;
    }
    if (AudioDevice* audio = _engine.Get<AudioDevice>()) {
        // Comes before the engine's step, so game code reads positions of this frame and not of
        // the last.
        audio->Advance(_frameSeconds);
    }
    if (_overlay) {
        _overlay->BeginFrame();
    }
    _engine.RunFrame(_frameSeconds);  // draws at its render step
    if (!_unseen) {
        SDL_GL_SwapWindow(_window);
    }
    ++_framesRun;
    if (_engine.quitRequested()) {
        return false;
    }
    if (_options.frames && _framesRun >= *_options.frames) {
        return false;
    }
    if (!_unseen) {
        Pace(start);
    }
    return true;
}

void SdlBackend::RunFrames(int count) {
    for (int i = 0; i < count && RunFrame(); ++i) {
    }
}

void SdlBackend::PushFinger(std::uint32_t type, glm::vec2 viewport) {
    if (!_window) {
        return;
    }
    // Touch coordinates are fractions of the whole window, top down; the game's viewport
    // may be its left part only.
    const glm::ivec2 window = windowSize();
    const glm::ivec2 game = gameWindowSize();
    const float across =
        window.x > 0 ? static_cast<float>(game.x) / static_cast<float>(window.x) : 1.0f;
    // The viewport's y grows upward, so it is flipped. With a game 400 wide in a window of 1600,
    // across is 0.25 and the viewport point (0.5, 0.75) becomes (0.125, 0.25).
    const glm::vec2 at{viewport.x * across, 1.0f - viewport.y};
    const glm::vec2 before{_fingerAt.x * across, 1.0f - _fingerAt.y};
    SDL_Event event{};
    event.type = type;
    event.tfinger.timestamp = SDL_GetTicks();
    event.tfinger.touchId = kDriverTouch;
    event.tfinger.fingerId = _fingerId;
    event.tfinger.x = at.x;
    event.tfinger.y = at.y;
    event.tfinger.dx = at.x - before.x;
    event.tfinger.dy = at.y - before.y;
    event.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    event.tfinger.windowID = SDL_GetWindowID(_window);
    // Kept in viewport terms, so the next event's movement is measured from here and PointerUp can
    // lift the finger where it last was.
    _fingerAt = viewport;
    ++_pushed.pointer;
    if (SDL_PushEvent(&event) < 0) {
        Log::Warning(std::string("A touch could not be queued: ") + SDL_GetError());
    }
}

void SdlBackend::PointerDown(glm::vec2 position) {
    // Lifting a finger that is still down keeps every press paired with a release; the new id then
    // marks a separate touch.
    if (_fingerDown) {
        PointerUp();
    }
    ++_fingerId;
    _fingerDown = true;
    // Set before the push, so the press itself reports no movement.
    _fingerAt = position;
    PushFinger(SDL_FINGERDOWN, position);
}

void SdlBackend::PointerMove(glm::vec2 position) {
    if (_fingerDown) {
        PushFinger(SDL_FINGERMOTION, position);
    } else {
        // With no finger down there is nothing to report; only the position is remembered.
        _fingerAt = position;
    }
}

void SdlBackend::PointerUp() {
    if (_fingerDown) {
        _fingerDown = false;
        PushFinger(SDL_FINGERUP, _fingerAt);
    }
}

void SdlBackend::PushKey(std::uint32_t type, KeyCode key) {
    SDL_Event event{};
    event.type = type;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = _window ? SDL_GetWindowID(_window) : 0;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    // HandleEvent maps the sym back to a KeyCode, so the sym has to be right; the scancode is
    // derived from it through the current keyboard layout.
    event.key.keysym.sym = SdlInputMapper::SdlKeyFor(key);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    ++_pushed.keys;
    if (SDL_PushEvent(&event) < 0) {
        Log::Warning(std::string("A key could not be queued: ") + SDL_GetError());
    }
}

// Unlike a pad tap, both halves can go out together, because the event queue keeps them in order.
// A key without an SDL counterpart is ignored.
void SdlBackend::TapKey(KeyCode key) {
    if (SdlInputMapper::SdlKeyFor(key) == SDLK_UNKNOWN) {
        return;
    }
    PushKey(SDL_KEYDOWN, key);
    PushKey(SDL_KEYUP, key);
}

// The key stays down until the caller sends KeyUp; nothing here releases it.
void SdlBackend::KeyDown(KeyCode key) {
    if (SdlInputMapper::SdlKeyFor(key) != SDLK_UNKNOWN) {
        PushKey(SDL_KEYDOWN, key);
    }
}

void SdlBackend::KeyUp(KeyCode key) {
    if (SdlInputMapper::SdlKeyFor(key) != SDLK_UNKNOWN) {
        PushKey(SDL_KEYUP, key);
    }
}

// The virtual pad is attached on first use and then kept. Without a window, or when attaching or
// opening fails, the result is null and the next call tries again.
SDL_Joystick* SdlBackend::DriverPad() {
    if (_driverPad || !_window) {
        return _driverPad;
    }
    // A watched bot plays on when the watcher clicks elsewhere; SDL would hold a pad's
    // events back from a window without the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The button count is the last button's number plus one, 15, and there are 6 axes, matching b0
    // to b14 and a0 to a5 in the mapping below.
    const int index =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                  SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
    if (index < 0) {
        Log::Warning(std::string("No virtual controller: ") + SDL_GetError());
        return nullptr;
    }
    // The standard layout: each button and axis at its own number.
    char guid[33];
    // The mapping line begins with the device's GUID, 32 hex digits plus a terminator, which is
    // how SDL ties it to this pad.
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    const std::string mapping =
        std::string(guid) +
        ",Orbitune driver pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,"
        "rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,"
        "dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
    if (SDL_GameControllerAddMapping(mapping.c_str()) < 0) {
        Log::Warning(std::string("The virtual controller has no mapping: ") + SDL_GetError());
    }
    _driverPad = SDL_JoystickOpen(index);
    if (!_driverPad) {
        Log::Warning(std::string("The virtual controller cannot be opened: ") + SDL_GetError());
        // Without this the unopened pad would stay attached, and a later try would add another
        // beside it.
        SDL_JoystickDetachVirtual(index);
        return nullptr;
    }
    // Triggers at rest: the bottom of their range.
    SDL_JoystickSetVirtualAxis(_driverPad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    // An axis left at 0 is in the middle of its range, which would read as a half-pulled trigger.
    SDL_JoystickSetVirtualAxis(_driverPad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    // The game finds it as it finds a pad plugged in, before the first press.
    PollEvents();
    return _driverPad;
}

void SdlBackend::DetachDriverPad() {
    if (!_driverPad) {
        return;
    }
    // Detaching takes a device index, and indices shift as pads come and go, so the pad is found
    // again by its instance id. The id has to be read before the pad is closed.
    const SDL_JoystickID id = SDL_JoystickInstanceID(_driverPad);
    SDL_JoystickClose(_driverPad);
    _driverPad = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
}

void SdlBackend::SetDriverPadButton(PadButton button, bool down) {
    const SDL_GameControllerButton sdl = SdlInputMapper::SdlPadButtonFor(button);
    if (SDL_Joystick* pad = DriverPad(); pad && sdl != SDL_CONTROLLER_BUTTON_INVALID) {
        // This only sets the pad's state; the game sees it as a controller event once SDL is next
        // polled.
        SDL_JoystickSetVirtualButton(pad, sdl, down ? SDL_PRESSED : SDL_RELEASED);
        ++_pushed.controller;
    }
}

void SdlBackend::TapPadButton(PadButton button) {
    SetDriverPadButton(button, true);
    _padTapsPressed.push_back(button);
}

void SdlBackend::PadButtonDown(PadButton button) {
    SetDriverPadButton(button, true);
}

void SdlBackend::PadButtonUp(PadButton button) {
    SetDriverPadButton(button, false);
}

void SdlBackend::MovePadAxis(PadAxis axis, float value) {
    SDL_Joystick* pad = DriverPad();
    if (!pad) {
        return;
    }
    ++_pushed.controller;
    // Sticks: y grows downward in SDL. Triggers: the whole range is rest to full.
    auto stick = [](float v) { return static_cast<Sint16>(std::clamp(v, -1.0f, 1.0f) * 32767.0f); };
    // Rest to full spans the whole signed range: 0 gives -32768, 0.5 gives 0 and 1 gives 32767.
    // The clamps in both lambdas keep the cast within 16 bits.
    auto trigger = [](float v) {
        return static_cast<Sint16>(-32768.0f + std::clamp(v, 0.0f, 1.0f) * 65535.0f);
    };
    switch (axis) {
        case PadAxis::LeftX:
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, stick(value));
            break;
        case PadAxis::LeftY:
            // A LeftY of 1, fully up, is sent as -32767.
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, stick(-value));
            break;
        case PadAxis::RightX:
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, stick(value));
            break;
        case PadAxis::RightY:
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, stick(-value));
            break;
        case PadAxis::LeftTrigger:
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, trigger(value));
            break;
        case PadAxis::RightTrigger:
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, trigger(value));
            break;
        default:
            break;
    }
}

// The exit code is 1 only when a requested screenshot could not be written. It is taken after the
// last frame, while the context still exists.
int SdlBackend::Run() {
    while (RunFrame()) {
    }
    if (_options.screenshot && !CaptureFramePng(*_options.screenshot)) {
        return 1;
    }
    return 0;
}

// Draws the scene again into a target of its own, because the window's buffer cannot be relied on
// after a swap. The drawing time is 0, so the picture does not advance.
bool SdlBackend::CaptureFramePng(const std::string& path) {
    if (!_renderer) {
        Log::Error("Cannot write " + path + ": no window");
        return false;
    }
    const glm::ivec2 size = drawableSize();
    const glm::ivec2 game = gameDrawableSize();
    std::vector<std::uint8_t> pixels;
    {
        // The target has the whole window's size while the game is drawn at its own, so the
        // picture includes the area beside the strip and the overlay.
        RenderTarget target(size.x, size.y, _samples);
        target.Bind();
        _renderer->Draw(_engine.scene(), game.x, game.y, 0.0f);
        if (_overlay) {
            _overlay->Redraw(size.x, size.y);
        }
        pixels = target.ReadPixels();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::string error;
    if (!WritePng(path, size.x, size.y, pixels, error)) {
        Log::Error(error);
        return false;
    }
    Log::Info("Screenshot written to " + path);
    return true;
}

}  // namespace orbitune
