#pragma once

namespace orbitune {

// The surface the game's frames are shown on, as far as the player may change it: full
// screen or a window (where the platform has windows at all), and how many samples per
// pixel the frames are drawn with. Reached with engine().Get<Display>(); a backend that
// shows frames provides one, and a scene without it leaves the picture as it is.
class Display {
  public:
    virtual ~Display() = default;

    // False where the game always fills the screen (a phone) or has no window.
    virtual bool offersFullscreen() const = 0;
    virtual bool fullscreen() const = 0;
    virtual void SetFullscreen(bool on) = 0;

    // The most samples per pixel the renderer offers; 0 when it offers none.
    virtual int maxMultisampling() const = 0;
    // Samples per pixel from the next frame on; below 0 the renderer chooses.
    virtual void SetMultisampling(int requested) = 0;
};

}  // namespace orbitune
