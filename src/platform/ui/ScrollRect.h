#pragma once

#include "platform/Component.h"

#include <glm/vec2.hpp>

namespace orbitune {

class RectTransform;

// A scrolling list: `content` moves inside `viewport` (this element's own rectangle when
// none is set). The event system hands it pointer drags that start over it; on release
// the content glides on and slows down (inertia), in real time so a paused game still
// scrolls. The wheel and the focus moving through the list scroll it too (ScrollBy,
// ScrollIntoView). The content never leaves the viewport's span: it stops at its ends, and content
// smaller than the viewport sits at the top (vertical) or the left (horizontal).
//
// The content offset is content->anchoredPosition; the content's parent is expected to
// be unscaled (canvas units move one to one with the pointer).
class ScrollRect : public Component {
  public:
    ORBITUNE_CLONABLE(ScrollRect)

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    // Share of the glide speed kept after one second.
    float decelerationRate = 0.135f;
    // Canvas units per second; the glide stops below 1.
    glm::vec2 velocity{0.0f, 0.0f};

    bool isDragging() const { return _dragging; }
    // Pointer positions in canvas units.
    void BeginDrag(glm::vec2 canvasPoint);
    void Drag(glm::vec2 canvasPoint);
    void EndDrag();
    void StopMovement() { velocity = {0.0f, 0.0f}; }

    // How far the content can move beyond its rest position, per axis (0 when it fits).
    glm::vec2 ScrollRange() const;
    // 1 shows the top of the content, 0 its bottom (0 also when it fits).
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);
    // 0 shows the left end, 1 the right end.
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float position);

    // Moves the content by canvas units (positive y shows what lies further down), within
    // its span, on the axes the list scrolls; a glide in progress stops.
    void ScrollBy(glm::vec2 canvasUnits);
    // Scrolls just far enough that `element` (inside the content) shows whole in the
    // viewport, with `margin` canvas units to spare where there is room.
    void ScrollIntoView(const RectTransform& element, float margin = 0.0f);

    // Moves the content back inside the viewport's span; returns the axes it had to move.
    glm::bvec2 ClampContent();

    void RemapReferences(const CloneMap& map) override;
    void LateUpdate() override;
    void OnDisable() override;

  private:
    RectTransform* ViewportRectTransform() const;
    glm::vec2 AxisMask() const;
    // Correction that brings the content inside the viewport's span.
    glm::vec2 Overshoot() const;

    bool _dragging = false;
    glm::vec2 _pointerStart{0.0f};
    glm::vec2 _contentStart{0.0f};
};

}  // namespace orbitune
