/*
 * Scrolls a content rectangle inside a viewport by changing its anchoredPosition; each move is
 * followed by ClampContent, so the content cannot be left past its ends. BeginDrag records the
 * starting points that Drag measures from, and Drag also builds up a velocity. After EndDrag,
 * LateUpdate carries the content on with that velocity until it slows down or meets an end. Limits
 * and normalized positions come from the unscaled layout rectangles, while ScrollIntoView compares
 * the scaled ones.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace orbitune {
namespace {

// In canvas units per second; the glide ends once both axes are slower than this.
constexpr float kStopSpeed = 1.0f;
// How quickly the release speed follows the finger (per second).
constexpr float kVelocityFollow = 10.0f;

// Correction along one axis so that the content [low, high] covers the viewport
// [viewLow, viewHigh]; content shorter than the viewport is held at `restAtHigh`'s end.
float AxisOvershoot(float low, float high, float viewLow, float viewHigh, bool restAtHigh) {
    // Content 200 to 700 in a viewport 0 to 1000 gets +300 with restAtHigh, putting its top at
    // 1000, and -200 without it.
    if (high - low <= viewHigh - viewLow) {
        return restAtHigh ? viewHigh - high : viewLow - low;
    }
    // Content longer than the viewport can leave a gap at one end at most, so the order of these
    // two tests does not matter. Content -200 to 900 in a viewport 0 to 1000 gets +100.
    if (high < viewHigh) {
        return viewHigh - high;
    }
    if (low > viewLow) {
        return viewLow - low;
    }
    return 0.0f;
}

}  // namespace

RectTransform* ScrollRect::ViewportRectTransform() const {
    return viewport ? viewport : gameObject().GetComponent<RectTransform>();
}

glm::vec2 ScrollRect::AxisMask() const {
    return {horizontal ? 1.0f : 0.0f, vertical ? 1.0f : 0.0f};
}

void ScrollRect::BeginDrag(glm::vec2 canvasPoint) {
    if (!content) {
        return;
    }
    _dragging = true;
    _pointerStart = canvasPoint;
    _contentStart = content->anchoredPosition;
    StopMovement();
}

void ScrollRect::Drag(glm::vec2 canvasPoint) {
    if (!_dragging || !content) {
        return;
    }
    const glm::vec2 before = content->anchoredPosition;
    // Measured from the start of the drag rather than added up per call, so after the pointer runs
    // 50 units past an end it must come back those 50 before the content moves again.
    content->anchoredPosition = _contentStart + (canvasPoint - _pointerStart) * AxisMask();
    ClampContent();
    const float dt = static_cast<float>(gameObject().engine().time().unscaledDeltaTime());
    if (dt > 0.0f) {
        // Taken after clamping, so pushing against an end counts as standing still and lowers the
        // release speed. A frame of 0.02 s blends in 0.2 of the new speed; from 0.1 s on it
        // replaces the old one entirely.
        const glm::vec2 frameVelocity = (content->anchoredPosition - before) / dt;
        const float follow = std::min(1.0f, dt * kVelocityFollow);
        velocity += (frameVelocity - velocity) * follow;
    }
}

void ScrollRect::EndDrag() {
    _dragging = false;
    if (!inertia) {
        StopMovement();
    }
}

glm::vec2 ScrollRect::Overshoot() const {
    const RectTransform* view = ViewportRectTransform();
    if (!content || !view) {
        return {0.0f, 0.0f};
    }
    const UiRect c = content->LayoutRect();
    const UiRect v = view->LayoutRect();
    glm::vec2 shift{0.0f, 0.0f};
    if (horizontal) {
        shift.x = AxisOvershoot(c.min.x, c.max().x, v.min.x, v.max().x, false);
    }
    if (vertical) {
        shift.y = AxisOvershoot(c.min.y, c.max().y, v.min.y, v.max().y, true);
    }
    return shift;
}

void ScrollRect::ScrollBy(glm::vec2 canvasUnits) {
    if (!content) {
        return;
    }
    StopMovement();
    content->anchoredPosition += canvasUnits * AxisMask();
    ClampContent();
}

void ScrollRect::ScrollIntoView(const RectTransform& element, float margin) {
    const RectTransform* view = ViewportRectTransform();
    if (!content || !view) {
        return;
    }
    const UiRect shown = view->CanvasRect();
    const UiRect wanted = element.CanvasRect();
    glm::vec2 move{0.0f, 0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        const float room = shown.size[axis] - wanted.size[axis];
        // The margin shrinks to what fits on both sides: a viewport of 1000, an element of 900 and
        // a margin of 80 leave a spare of 50. The inner max keeps the clamp's upper bound from
        // going below zero when the element is larger than the viewport.
        const float spare = std::clamp(margin, 0.0f, std::max(0.0f, room / 2.0f));
        // Tested first, so an element sticking out at both ends is aligned by its top or right
        // edge.
        if (wanted.max()[axis] > shown.max()[axis] - spare) {
            move[axis] = shown.max()[axis] - spare - wanted.max()[axis];
        } else if (wanted.min[axis] < shown.min[axis] + spare) {
            move[axis] = shown.min[axis] + spare - wanted.min[axis];
        }
    }
    // The content's parent is unscaled: canvas units move the content one to one.
    ScrollBy(move);
}

glm::bvec2 ScrollRect::ClampContent() {
    if (!content) {
        return {false, false};
    }
    const glm::vec2 shift = Overshoot();
    content->anchoredPosition += shift;
    // Tells LateUpdate which axes were corrected, so it can stop the glide on those alone.
    return {shift.x != 0.0f, shift.y != 0.0f};
}

glm::vec2 ScrollRect::ScrollRange() const {
    const RectTransform* view = ViewportRectTransform();
    if (!content || !view) {
        return {0.0f, 0.0f};
    }
    return glm::max(content->LayoutRect().size - view->LayoutRect().size, glm::vec2(0.0f));
}

float ScrollRect::verticalNormalizedPosition() const {
    const float range = ScrollRange().y;
    if (range <= 0.0f) {
        return 0.0f;
    }
    // 1 is the top of the list and 0 the bottom: with a range of 400 and the content's top 100
    // above the viewport's, the result is 0.75. A positive range already implies that content and
    // viewport exist.
    const float fromTop =
        ViewportRectTransform()->LayoutRect().max().y - content->LayoutRect().max().y;
    // The content moves up (its top rises above the viewport's) as the list scrolls down.
    return std::clamp(1.0f + fromTop / range, 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float position) {
    const float range = ScrollRange().y;
    if (range <= 0.0f) {
        ClampContent();
        return;
    }
    const float wantedTop = ViewportRectTransform()->LayoutRect().max().y +
                            (1.0f - std::clamp(position, 0.0f, 1.0f)) * range;
    // Shifting by the difference between wanted and present top works whatever the content's
    // anchors and pivot are, since anchoredPosition moves the layout rectangle one to one.
    content->anchoredPosition.y += wantedTop - content->LayoutRect().max().y;
    ClampContent();
}

float ScrollRect::horizontalNormalizedPosition() const {
    const float range = ScrollRange().x;
    if (range <= 0.0f) {
        return 0.0f;
    }
    // Runs the other way from the vertical position's sign: the content moves left as the view
    // scrolls right, so 0 is the left end and 1 the right.
    const float fromLeft =
        ViewportRectTransform()->LayoutRect().min.x - content->LayoutRect().min.x;
    return std::clamp(fromLeft / range, 0.0f, 1.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) {
    const float range = ScrollRange().x;
    if (range <= 0.0f) {
        ClampContent();
        return;
    }
    const float wantedLeft =
        ViewportRectTransform()->LayoutRect().min.x - std::clamp(position, 0.0f, 1.0f) * range;
    content->anchoredPosition.x += wantedLeft - content->LayoutRect().min.x;
    ClampContent();
}

void ScrollRect::LateUpdate() {
    // While dragging, Drag alone places the content; gliding here as well would pull it away from
    // the pointer.
    if (_dragging || !content) {
        return;
    }
    const float dt = static_cast<float>(gameObject().engine().time().unscaledDeltaTime());
    if (!inertia || dt <= 0.0f) {
        velocity = {0.0f, 0.0f};
        // Clamping even at rest brings the content back into range after its size or the
        // viewport's has changed.
        ClampContent();
        return;
    }
    velocity *= AxisMask();
    if (std::abs(velocity.x) < kStopSpeed && std::abs(velocity.y) < kStopSpeed) {
        velocity = {0.0f, 0.0f};
        ClampContent();
        return;
    }
    content->anchoredPosition += velocity * dt;
    // The rate is the share of speed kept after one second, so the slowdown does not depend on
    // frame length: at 0.25, one frame of 0.5 s or two of 0.25 s both leave half.
    velocity *= std::pow(decelerationRate, dt);
    const glm::bvec2 stopped = ClampContent();
    if (stopped.x) {
        velocity.x = 0.0f;
    }
    if (stopped.y) {
        velocity.y = 0.0f;
    }
}

void ScrollRect::OnDisable() {
    // A drag left open would keep LateUpdate idle after the component is enabled again.
    _dragging = false;
    StopMovement();
}

void ScrollRect::RemapReferences(const CloneMap& map) {
    content = map.Remap(content);
    viewport = map.Remap(viewport);
}

}  // namespace orbitune
