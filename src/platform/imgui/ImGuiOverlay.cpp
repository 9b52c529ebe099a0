/*
 * Draws Dear ImGui over an SDL window through ImGui's SDL2 and OpenGL 3 backends. Create starts
 * the context, then the input backend, then the renderer, and the destructor undoes in reverse
 * whichever of them started. A frame is BeginFrame, the caller's widgets, then EndFrame;
 * _frameOpen turns an unpaired call into a no-op. Redraw paints the last finished frame again and
 * does nothing until there has been one.
 */
#include "platform/imgui/ImGuiOverlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

namespace orbitune {

namespace {

// The window's context is OpenGL ES 3, so ImGui's renderer must compile GLSL ES shaders.
constexpr const char* GlslVersion = "#version 300 es";

bool IsPointerEvent(Uint32 type) {
    switch (type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;
        default:
            return false;
    }
}

bool IsKeyboardEvent(Uint32 type) {
    return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT ||
           type == SDL_TEXTEDITING;
}

// ImGui's renderer is built for desktop GL and makes a few calls (polygon mode, primitive
// restart) that an ES context refuses; their errors are no one else's business.
void DiscardGlErrors() {
    // Each glGetError call clears one flag, so several may be needed. The bound of 16 ends the
    // loop on a context that keeps reporting errors.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

std::unique_ptr<ImGuiOverlay> ImGuiOverlay::Create(SDL_Window* window, void* glContext,
                                                   std::string& error) {
    // The object owns each piece as soon as it starts, so an early return below lets the
    // destructor shut down just what came up. The constructor is private, which rules out
    // make_unique.
    std::unique_ptr<ImGuiOverlay> overlay(new ImGuiOverlay());
    IMGUI_CHECKVERSION();
    overlay->_context = ImGui::CreateContext();
    ImGui::SetCurrentContext(overlay->_context);
    ImGuiIO& io = ImGui::GetIO();
    // The panel's place is kept by the code that draws it, not in a file.
    io.IniFilename = nullptr;
    ImGui::StyleColorsDark();
    overlay->_sdlStarted = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    if (!overlay->_sdlStarted) {
        error = "ImGui's SDL2 backend did not start";
        return nullptr;
    }
    overlay->_rendererStarted = ImGui_ImplOpenGL3_Init(GlslVersion);
    DiscardGlErrors();
    if (!overlay->_rendererStarted) {
        error = "ImGui's OpenGL 3 renderer did not start on this context";
        return nullptr;
    }
    return overlay;
}

ImGuiOverlay::~ImGuiOverlay() {
    if (!_context) {
        return;
    }
    // The backends' shutdown calls work on the current context, which may be another one by now.
    ImGui::SetCurrentContext(_context);
    // Closes a frame left between BeginFrame and EndFrame without rendering it.
    if (_frameOpen) {
        ImGui::EndFrame();
    }
    if (_rendererStarted) {
        ImGui_ImplOpenGL3_Shutdown();
    }
    if (_sdlStarted) {
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(_context);
}

// True means ImGui wants the event and the game should not act on it. ImGui sees every event
// first, but its capture flags date from the last NewFrame.
bool ImGuiOverlay::HandleEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    if (IsPointerEvent(event.type)) {
        return io.WantCaptureMouse;
    }
    if (IsKeyboardEvent(event.type)) {
        return io.WantCaptureKeyboard || io.WantTextInput;
    }
    return false;
}

void ImGuiOverlay::BeginFrame() {
    if (_frameOpen) {
        return;
    }
    // The backends go first: they supply the window size, elapsed time and input that
    // ImGui::NewFrame reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    _frameOpen = true;
}

void ImGuiOverlay::EndFrame(int width, int height) {
    if (!_frameOpen) {
        return;
    }
    ImGui::Render();
    _frameOpen = false;
    _drawn = true;
    Redraw(width, height);
}

void ImGuiOverlay::Redraw(int width, int height) {
    if (!_drawn) {
        return;
    }
    glViewport(0, 0, width, height);
    // ImGui keeps the draw data from Render until the next NewFrame, so it can be painted
    // repeatedly without rebuilding the widgets.
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    DiscardGlErrors();
}

}  // namespace orbitune
