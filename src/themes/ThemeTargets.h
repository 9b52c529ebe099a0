#pragma once

#include <cstdint>

namespace orbitune {

// What the themes recolour and restyle, owned here and implemented by the gameplay
// objects that carry the looks.

// The tunnel pipe: its material is re-read after a change, its texture scroll stops.
class PipeSurface {
  public:
    // Starts (true) or stops (false) the texture scroll.
    virtual void TogglePipeMovement(bool status) = 0;
    // Re-reads the renderer's current material.
    virtual void SetMaterial() = 0;

  protected:
    ~PipeSurface() = default;
};

// The ball: the colour of its particles and the repaint after a change of the ball colour.
// Found in the scene by type (the active skin).
class BallPaint {
  public:
    virtual int32_t ParticleColorIndex() const = 0;
    virtual void CreatePlayerColor() = 0;

  protected:
    ~BallPaint() = default;
};

// The side pipes, tinted with the current set's pipe colour.
class SidePipesPaint {
  public:
    virtual void PaintPipes() = 0;

  protected:
    ~SidePipesPaint() = default;
};

}  // namespace orbitune
