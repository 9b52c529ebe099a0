#pragma once

#include "platform/Event.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlInputMapper.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace orbitune {

class AudioDevice;
class Engine;
class FrameRenderer;
class RenderTarget;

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
//   backend.Run();
class SdlBackend {
  public:
    struct Options {
        int width = 540;  // window size in screen units (portrait by default)
        int height = 960;
        bool fullscreen = false;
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
    bool RunFrame();

    // Draws the scene as it is now (no time passes) into an off-screen copy of the window's
    // picture and writes it as a PNG. Logs and returns false on failure.
    bool CaptureFramePng(const std::string& path);

    // Raised with false when the window loses the focus (or the app goes to the
    // background on a phone), with true when it comes back.
    Event<bool> onApplicationFocus;
    // Raised with the path of a file dropped on the window.
    Event<std::string> onFileDropped;

    SdlDevice& device() { return *_device; }
    FrameRenderer& renderer() { return *_renderer; }
    SDL_Window* window() const { return _window; }
    // The picture's size in pixels (larger than the window's on high-DPI screens).
    glm::ivec2 drawableSize() const;
    glm::ivec2 windowSize() const;
    std::int64_t framesRun() const { return _framesRun; }
    // Samples per pixel the frames are drawn with (0: none).
    int msaaSamples() const { return _samples; }
    // Takes effect from the next frame; below 0 the renderer chooses.
    void SetMsaaSamples(int requested);

    // Feeds an event as if SDL had delivered it (tests, input injection).
    void HandleEvent(const void* sdlEvent);

    // SDL's video driver shows a real display (or the off-screen one was asked for).
    static bool HasDisplay();

  private:
    void PollEvents();
    void Draw();
    void Pace(std::uint64_t frameStart);
    void UpdateSwapInterval();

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
    std::uint64_t _lastCounter = 0;
    std::int64_t _framesRun = 0;
    int _swapTarget = -2;  // the frame rate the swap interval was last set for
    std::uint64_t _renderListener = 0;
    bool _quit = false;
};

}  // namespace orbitune
