#pragma once

#include "platform/Component.h"

#include <glm/vec2.hpp>

namespace orbitune {

class Canvas;

// An axis-aligned rectangle in canvas units (origin bottom left, y up).
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    bool Contains(glm::vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x &&
               point.y <= min.y + size.y;
    }
    bool operator==(const UiRect&) const = default;
};

// The layout of an interface element inside its parent's rectangle. The anchors are
// fractions of the parent rectangle (min and max corner); the pivot is a fraction of the
// element's own rectangle; anchoredPosition places the pivot relative to the anchor
// reference point; sizeDelta is the size beyond the anchors' span (the size itself when
// both anchors coincide). All in canvas units of the nearest Canvas above.
//
// The transform's local scale (x, y) scales the element and its children about its pivot:
// that is where it shows and where it takes the pointer.
class RectTransform : public Component {
  public:
    ORBITUNE_CLONABLE(RectTransform)

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Fills the parent rectangle exactly.
    void StretchToParent();

    // The rectangle laid out from the anchors, before any scale. An element on the
    // canvas's own object is the whole canvas.
    UiRect LayoutRect() const;
    // Where the element shows on the canvas: the layout rectangle with its own scale and
    // every parent's applied.
    UiRect CanvasRect() const;
    // The scale the element shows at: its own local scale times every parent's up to the
    // canvas (x, y). What it holds that is sized in canvas units (a label's glyphs, a rim)
    // grows and shrinks with it.
    glm::vec2 CanvasScale() const;
    // The same in viewport coordinates (0..1, origin bottom left).
    UiRect ViewportRect() const;
    // Size of the layout rectangle.
    glm::vec2 rectSize() const { return LayoutRect().size; }

    // The nearest canvas at or above this element; nullptr when there is none (the
    // element is then laid out in a default 1080 x 1920 area).
    Canvas* canvas() const;
    // The nearest RectTransform above this one, or nullptr.
    RectTransform* parentRect() const;

  private:
    glm::vec2 PivotPoint(const UiRect& layout) const;
};

}  // namespace orbitune
