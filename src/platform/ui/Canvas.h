#pragma once

#include "platform/Component.h"

#include <glm/vec2.hpp>

namespace orbitune {

// How a canvas maps its reference resolution onto the screen.
enum class CanvasScaleMode {
    // The whole reference area stays visible: the canvas grows along the screen's longer
    // side (a taller phone gets a taller canvas, a landscape window a wider one).
    Expand,
    // One scale for both axes, taken from the width, the height or a blend of the two
    // (matchWidthOrHeight 0 = width, 1 = height, blended logarithmically).
    MatchWidthOrHeight,
};

// The root of an interface hierarchy. Its children lay themselves out in canvas units:
// a portrait reference resolution (1080 x 1920 by default) scaled to the screen, so the
// canvas always covers the whole viewport. The screen size comes from the Device
// service; without one the canvas is the reference resolution.
class Canvas : public Component {
  public:
    ORBITUNE_CLONABLE(Canvas)

    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
    float matchWidthOrHeight = 0.0f;
    // Canvases draw and take the pointer in this order, higher on top.
    int sortingOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas area in canvas units; it maps onto the viewport 0..1.
    glm::vec2 size() const;
    glm::vec2 screenSize() const;

    glm::vec2 ViewportToCanvas(glm::vec2 viewport) const;
    glm::vec2 CanvasToViewport(glm::vec2 canvasPoint) const;

    static float ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, CanvasScaleMode mode,
                                float matchWidthOrHeight);
};

}  // namespace orbitune
