/*
 * Turns anchors, pivot and size into rectangles, computed afresh on each call by walking up the
 * parents. LayoutRect gives the unscaled rectangle in the canvas frame, CanvasRect applies the
 * scales to it, and ViewportRect divides that by the canvas size. Nothing is cached, so a changed
 * field shows in the next call.
 */
#include "platform/ui/RectTransform.h"

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/ui/Canvas.h"

namespace orbitune {
namespace {

const glm::vec2 kDefaultArea{1080.0f, 1920.0f};

glm::vec2 ScaleOf(const Transform& t) {
    const glm::vec3 s = t.localScale();
    return {s.x, s.y};
}

}  // namespace

void RectTransform::StretchToParent() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {0.0f, 0.0f};
    sizeDelta = {0.0f, 0.0f};
}

Canvas* RectTransform::canvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

// Objects without a RectTransform are passed over, so their local scale does not enter CanvasRect
// or CanvasScale.
RectTransform* RectTransform::parentRect() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (auto* rect = t->gameObject().GetComponent<RectTransform>()) {
            return rect;
        }
    }
    return nullptr;
}

UiRect RectTransform::LayoutRect() const {
    if (const Canvas* own = gameObject().GetComponent<Canvas>()) {
        return {{0.0f, 0.0f}, own->size()};
    }
    UiRect parentArea;
    if (const RectTransform* parent = parentRect()) {
        parentArea = parent->LayoutRect();
    } else if (const Canvas* above = canvas()) {
        parentArea = {{0.0f, 0.0f}, above->size()};
    } else {
        parentArea = {{0.0f, 0.0f}, kDefaultArea};
    }
    // With a parent 1080 wide, both anchors at 0.5, pivot 0.5, anchoredPosition 20 and sizeDelta
    // 100, the pivot lands at 560 and the rectangle runs from 510 to 610.
    const glm::vec2 anchorLow = parentArea.min + parentArea.size * anchorMin;
    const glm::vec2 anchorHigh = parentArea.min + parentArea.size * anchorMax;
    const glm::vec2 size = (anchorHigh - anchorLow) + sizeDelta;
    const glm::vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    return {pivotPoint - size * pivot, size};
}

glm::vec2 RectTransform::PivotPoint(const UiRect& layout) const {
    return layout.min + layout.size * pivot;
}

UiRect RectTransform::CanvasRect() const {
    const UiRect layout = LayoutRect();
    glm::vec2 low = layout.min;
    glm::vec2 high = layout.max();
    // Each scale acts about its element's pivot, innermost first; all layout rectangles
    // share the canvas frame, so the nested scales compose point by point.
    for (const RectTransform* element = this; element; element = element->parentRect()) {
        if (element->gameObject().GetComponent<Canvas>()) {
            break;
        }
        const glm::vec2 scale = ScaleOf(element->transform());
        // The pivot comes from the unscaled layout because outer scales have not been applied yet
        // at this step. A span of 100 to 200 scaled by 2 about 150 becomes 50 to 250.
        const glm::vec2 around =
            element->PivotPoint(element == this ? layout : element->LayoutRect());
        low = around + (low - around) * scale;
        high = around + (high - around) * scale;
    }
    // A negative scale swaps the corners; sorting them keeps the size positive, which
    // UiRect::Contains relies on.
    const glm::vec2 lo = glm::min(low, high);
    const glm::vec2 hi = glm::max(low, high);
    return {lo, hi - lo};
}

glm::vec2 RectTransform::CanvasScale() const {
    glm::vec2 scale(1.0f);
    for (const RectTransform* element = this; element; element = element->parentRect()) {
        if (element->gameObject().GetComponent<Canvas>()) {
            break;
        }
        scale *= ScaleOf(element->transform());
    }
    // Mirroring is dropped here: callers get a magnitude for sizing.
    return glm::abs(scale);
}

UiRect RectTransform::ViewportRect() const {
    const UiRect onCanvas = CanvasRect();
    const Canvas* root = canvas();
    const glm::vec2 area = root ? root->size() : kDefaultArea;
    return {onCanvas.min / area, onCanvas.size / area};
}

}  // namespace orbitune
