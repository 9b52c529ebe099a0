/*
 * Finds the element under the pointer and turns presses into button clicks or list drags. The
 * search walks the root canvases in ascending sortingOrder and their objects parent first, so the
 * last element that contains the point is the topmost. Update passes the pointer state to at most
 * one of PointerDown, PointerHeld and PointerUp per frame. Between frames _pressed, _dragCandidate
 * and _dragging hold the gesture; the first two may be set together, and a drag replaces the
 * press. They are raw pointers, so Alive is asked before one kept from an earlier frame is used.
 */
#include "platform/ui/UiInput.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace orbitune {
namespace {

UiRect Intersect(const UiRect& a, const UiRect& b) {
    const glm::vec2 low = glm::max(a.min, b.min);
    // The outer max keeps the size from going negative when the two are apart: 0 to 10 and 20 to
    // 30 give low 20, high 20 and size 0.
    const glm::vec2 high = glm::max(low, glm::min(a.max(), b.max()));
    return {low, high - low};
}

UiRect Unbounded() {
    // A quarter of the float range, so that the size (2 * big) and max() (-big + 2 * big) stay
    // finite.
    constexpr float big = std::numeric_limits<float>::max() / 4.0f;
    return {{-big, -big}, {2.0f * big, 2.0f * big}};
}

bool TakesPointer(const GameObject& object) {
    if (const Button* button = object.GetComponent<Button>(); button && button->enabled()) {
        return true;
    }
    for (const Graphic* graphic : object.GetComponents<Graphic>()) {
        if (graphic->enabled() && graphic->raycastTarget) {
            return true;
        }
    }
    return false;
}

// Reports the object before its children, which is the drawing order. clip is passed by value, so
// a mask narrows it for its own subtree and not for later siblings. An inactive object ends the
// walk for everything below it.
void Visit(GameObject& object, Canvas& canvas, UiRect clip,
           const std::function<void(const UiTarget&)>& visit) {
    if (!object.activeSelf()) {
        return;
    }
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (rect) {
        const UiRect onCanvas = rect->CanvasRect();
        if (TakesPointer(object)) {
            visit(UiTarget{&object, &canvas, onCanvas, clip});
        }
        // Applied after the visit: a mask clips its children but not its own element.
        if (const auto* mask = object.GetComponent<RectMask2D>(); mask && mask->enabled()) {
            clip = Intersect(clip, onCanvas);
        }
    }
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        // A nested canvas is searched as part of the one it lies in.
        Visit(child, canvas, clip, visit);
    }
}

std::vector<Canvas*> RootCanvases(const Scene& scene) {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : scene.FindObjectsOfType<Canvas>()) {
        const Transform* parent = canvas->transform().parent();
        // The search starts at the parent, since one started at the canvas's own object would find
        // the canvas itself.
        if (!parent || !parent->gameObject().GetComponentInParent<Canvas>()) {
            roots.push_back(canvas);
        }
    }
    // Stable, so canvases with equal sortingOrder keep the order in which the scene returned them.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return roots;
}

}  // namespace

void UiInput::ForEachTarget(const Scene& scene, const std::function<void(const UiTarget&)>& visit) {
    for (Canvas* canvas : RootCanvases(scene)) {
        if (canvas->enabled()) {
            Visit(canvas->gameObject(), *canvas, Unbounded(), visit);
        }
    }
}

GameObject* UiInput::RaycastTop(const Scene& scene, glm::vec2 viewport) {
    LayoutGroup::RebuildAll(scene);
    GameObject* top = nullptr;
    ForEachTarget(scene, [&](const UiTarget& target) {
        const glm::vec2 point = target.canvas->ViewportToCanvas(viewport);
        if (target.rect.Contains(point) && target.clip.Contains(point)) {
            // Later targets are drawn over earlier ones, so the last match wins and the walk must
            // not stop at the first.
            top = target.object;
        }
    });
    return top;
}

Button* UiInput::ButtonAt(const Scene& scene, glm::vec2 viewport) {
    GameObject* top = RaycastTop(scene, viewport);
    if (!top) {
        return nullptr;
    }
    Button* button = top->GetComponentInParent<Button>();
    return button && button->CanBeClicked() ? button : nullptr;
}

GameObject* UiInput::RaycastTop(glm::vec2 viewport) const {
    return RaycastTop(gameObject().scene(), viewport);
}

Button* UiInput::ButtonAt(glm::vec2 viewport) const {
    return ButtonAt(gameObject().scene(), viewport);
}

void UiInput::Update() {
    const Input& in = input();
    const glm::vec2 position = in.mousePositionViewport();
    if (in.GetMouseButtonDown(0)) {
        PointerDown(position);
    } else if (in.GetMouseButton(0)) {
        PointerHeld(position);
    } else if (in.GetMouseButtonUp(0)) {
        PointerUp(position);
    }
}

template <class T>
bool UiInput::Alive(const T* component) const {
    if (!component) {
        return false;
    }
    // Looks the address up among the scene's components without reading through it, as the object
    // may be gone.
    const auto all = gameObject().scene().FindObjectsOfType<T>(true);
    return std::find(all.begin(), all.end(), component) != all.end();
}

void UiInput::PointerDown(glm::vec2 viewport) {
    // Ends whatever an earlier gesture left behind, for instance when its release was not seen.
    Release();
    _downViewport = viewport;
    GameObject* top = RaycastTop(viewport);
    if (!top) {
        return;
    }
    // One press may take both a button and the list around it; the distance moved later decides
    // between them.
    Button* button = top->GetComponentInParent<Button>();
    if (button && button->CanBeClicked()) {
        _pressed = button;
        _pressed->_pressed = true;
    }
    ScrollRect* list = top->GetComponentInParent<ScrollRect>();
    if (list && list->enabled()) {
        _dragCandidate = list;
    }
}

void UiInput::PointerHeld(glm::vec2 viewport) {
    ScrollRect* list = _dragging ? _dragging : _dragCandidate;
    if (!list) {
        return;
    }
    const Canvas* canvas =
        Alive(list) ? list->gameObject().GetComponentInParent<Canvas>() : nullptr;
    if (!canvas || !list->isActiveAndEnabled()) {
        Release();
        return;
    }
    const glm::vec2 to = canvas->ViewportToCanvas(viewport);
    if (_dragging) {
        _dragging->Drag(to);
        return;
    }
    const glm::vec2 from = canvas->ViewportToCanvas(_downViewport);
    if (glm::length(to - from) < dragThreshold) {
        return;
    }
    // The list takes the gesture over: the press clicks nothing.
    if (Alive(_pressed)) {
        _pressed->_pressed = false;
    }
    _pressed = nullptr;
    _dragging = list;
    // Begun at the point of the press, not the current one, so the content also makes up the
    // distance covered before the threshold was reached.
    _dragging->BeginDrag(from);
    _dragging->Drag(to);
}

void UiInput::PointerUp(glm::vec2 viewport) {
    // Read before Release, which clears both fields. Release in turn comes before Click, so no
    // gesture is held any more whatever the click's listeners do.
    Button* pressed = Alive(_pressed) ? _pressed : nullptr;
    const bool wasDragging = _dragging != nullptr;
    Release();
    if (!wasDragging && pressed && ButtonAt(viewport) == pressed) {
        pressed->Click();
    }
}

void UiInput::Release() {
    if (Alive(_pressed)) {
        _pressed->_pressed = false;
    }
    if (Alive(_dragging)) {
        _dragging->EndDrag();
    }
    _pressed = nullptr;
    _dragging = nullptr;
    _dragCandidate = nullptr;
}

void UiInput::OnDisable() {
    Release();
}

}  // namespace orbitune
