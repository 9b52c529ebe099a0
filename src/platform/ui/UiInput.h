#pragma once

#include "platform/Component.h"
#include "platform/ui/RectTransform.h"

#include <glm/vec2.hpp>

#include <functional>

namespace orbitune {

class Button;
class Canvas;
class Scene;
class ScrollRect;

// One element that takes the pointer, as the event system sees it in drawing order.
struct UiTarget {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
    UiRect rect;  // on its canvas
    UiRect clip;  // the masks above it, on its canvas
};

// The event system: turns the engine's primary pointer into clicks and drags each frame.
//
// The pointer's target is the topmost element under it that takes the pointer: a graphic
// with raycastTarget, or a button. Canvases are searched from the highest sortingOrder
// down, each from its last drawn element back (children draw over their parents, later
// siblings over earlier ones). Inactive objects and disabled graphics are skipped; masks
// (RectMask2D) clip what lies inside them.
//
// A click is a pointer going down and up over the same button: the press goes to the
// button that is (or holds) the target at the down position, and the click happens when
// the target at the up position belongs to that button again and the button can still be
// clicked. A press that moves more than dragThreshold inside a scrolling list becomes a
// drag of that list and clicks nothing.
//
// Keep one per scene; it runs in its Update step.
class UiInput : public Component {
  public:
    // Canvas units the pointer may move before a press inside a list turns into a drag.
    float dragThreshold = 24.0f;

    void Update() override;
    void OnDisable() override;

    // The topmost target at a viewport point, or nullptr.
    GameObject* RaycastTop(glm::vec2 viewport) const;
    // The button a press at this viewport point would go to: nullptr when nothing is
    // there, when the target holds no button, or when that button cannot be clicked.
    Button* ButtonAt(glm::vec2 viewport) const;
    Button* pressedButton() const { return _pressed; }
    ScrollRect* draggedList() const { return _dragging; }

    // Every pointer target of the scene in drawing order (bottom first).
    static void ForEachTarget(const Scene& scene,
                              const std::function<void(const UiTarget&)>& visit);
    static GameObject* RaycastTop(const Scene& scene, glm::vec2 viewport);
    static Button* ButtonAt(const Scene& scene, glm::vec2 viewport);

  private:
    void PointerDown(glm::vec2 viewport);
    void PointerHeld(glm::vec2 viewport);
    void PointerUp(glm::vec2 viewport);
    void Release();
    // The pointers held between frames may outlive their objects.
    template <class T>
    bool Alive(const T* component) const;

    Button* _pressed = nullptr;
    ScrollRect* _dragCandidate = nullptr;
    ScrollRect* _dragging = nullptr;
    glm::vec2 _downViewport{0.0f};
};

}  // namespace orbitune
