#pragma once

union SDL_Event;

namespace orbitune {

// Something the window draws over the game's picture and that takes its own input first
// (the level editor's tool panel). The backend calls, per frame: HandleEvent for each
// event, BeginFrame before the engine's frame, Draw after the game has drawn.
class SdlOverlay {
  public:
    virtual ~SdlOverlay() = default;

    // True when the overlay used the event and the game must not see it.
    virtual bool HandleEvent(const SDL_Event& event) = 0;
    virtual void BeginFrame() = 0;
    // Ends the frame's controls (once per frame) and draws them into the bound framebuffer.
    virtual void EndFrame(int width, int height) = 0;
    // Draws the last ended frame again (a screenshot's copy); no new frame.
    virtual void Redraw(int width, int height) = 0;
    // The window is being closed: true keeps it open (the overlay asks first).
    virtual bool HoldQuit() { return false; }
};

}  // namespace orbitune
