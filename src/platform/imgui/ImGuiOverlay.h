#pragma once

#include "platform/sdl/SdlOverlay.h"

#include <functional>
#include <memory>
#include <string>

struct ImGuiContext;
struct SDL_Window;

namespace orbitune {

// Dear ImGui over the game window: its SDL2 input backend and its OpenGL 3 renderer, the
// latter running GLSL ES 3.00 shaders on the window's OpenGL ES 3 context. Events the
// panel is using (the pointer over it, typing into one of its boxes) do not reach the game.
class ImGuiOverlay : public SdlOverlay {
  public:
    // The window's GL context must be current. Null, with `error` set, when ImGui's
    // renderer could not start on it.
    static std::unique_ptr<ImGuiOverlay> Create(SDL_Window* window, void* glContext,
                                                std::string& error);
    ~ImGuiOverlay() override;
    ImGuiOverlay(const ImGuiOverlay&) = delete;
    ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

    bool HandleEvent(const SDL_Event& event) override;
    void BeginFrame() override;
    void EndFrame(int width, int height) override;
    void Redraw(int width, int height) override;
    bool HoldQuit() override { return holdQuit && holdQuit(); }

    // Asked when the window is being closed (the editor's unsaved changes).
    std::function<bool()> holdQuit;

  private:
    ImGuiOverlay() = default;

    ImGuiContext* _context = nullptr;
    bool _sdlStarted = false;
    bool _rendererStarted = false;
    bool _frameOpen = false;
    bool _drawn = false;
};

}  // namespace orbitune
