#pragma once

#include "platform/Component.h"
#include "platform/ui/RectTransform.h"

#include <glm/vec2.hpp>

#include <array>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace orbitune {

class Button;
class Canvas;
class Image;
class Scene;
class ScrollRect;
class UiLayer;

// One element that takes the pointer, as the event system sees it in drawing order.
struct UiTarget {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
    UiRect rect;  // on its canvas
    UiRect clip;  // the masks above it, on its canvas
};

// The event system: turns the engine's pointer, keys and controllers into clicks, drags,
// scrolls and focus moves each frame.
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
// drag of that list and clicks nothing. The wheel scrolls the list under the pointer (or
// the top layer's list when the pointer is over none).
//
// Keys and controllers act on the top layer (UiLayer): one of its buttons has the focus,
// and the arrows, the d-pad and the left stick move it to the nearest button that way
// (held, they repeat), Tab and Shift+Tab step through the buttons in reading order,
// Return, Space and a controller's A press it, and Escape, Backspace and a controller's B
// run the layer's back rule. A focused button in a scrolling list is scrolled into view.
// The focus is drawn as a frame around the button, light inside dark so it shows on any
// picture behind it, once a key or a controller has been used, and until the pointer is.
//
// Presses (of the pointer, or of the keys that press buttons) that come within
// pressGuardSeconds of real time after a layer came on top are not taken: a hurried
// second tap was meant for what was there before.
//
// Keep one per scene; it runs in its Update step.
class UiInput : public Component {
  public:
    // Canvas units the pointer may move before a press inside a list turns into a drag.
    float dragThreshold = 24.0f;
    float pressGuardSeconds = 0.3f;
    // Canvas units one notch of the wheel scrolls.
    float wheelStep = 120.0f;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    // The topmost target at a viewport point, or nullptr.
    GameObject* RaycastTop(glm::vec2 viewport) const;
    // The button a press at this viewport point would go to: nullptr when nothing is
    // there, when the target holds no button, or when that button cannot be clicked.
    Button* ButtonAt(glm::vec2 viewport) const;
    Button* pressedButton() const { return _pressed; }
    ScrollRect* draggedList() const { return _dragging; }

    // The layer keys act on, as of this frame.
    UiLayer* topLayer() const { return _top; }
    // Whether a press made now is taken (not just after a layer came on top); it follows
    // the top layer first, so a change made since the last frame counts.
    bool TakesPresses();
    // The focused button of the top layer (nullptr when it takes no focus or has none).
    Button* focused() const;
    // Whether the focus frame is drawn.
    bool focusShown() const { return _focusShown && focused() != nullptr; }
    // Moves the focus to a button of the top layer (shows it, as a key would).
    void Focus(Button* button);
    GameObject* focusFrame() const { return _frame; }

    // Every pointer target of the scene in drawing order (bottom first).
    static void ForEachTarget(const Scene& scene,
                              const std::function<void(const UiTarget&)>& visit);
    static GameObject* RaycastTop(const Scene& scene, glm::vec2 viewport);
    static Button* ButtonAt(const Scene& scene, glm::vec2 viewport);
    // The buttons of a layer that may take the focus: shown, clickable, on the screen or
    // in a list that scrolls them into view.
    static std::vector<Button*> FocusableButtons(const UiLayer& layer);

  private:
    void PointerDown(glm::vec2 viewport);
    void PointerHeld(glm::vec2 viewport);
    void PointerUp(glm::vec2 viewport);
    void Release();
    void Scroll(glm::vec2 notches, glm::vec2 viewport);
    void FollowTopLayer();
    void Navigate();
    void MoveFocus(glm::ivec2 direction);
    void StepFocus(int step);
    void Submit();
    void SetFocus(Button* button);
    void EnsureFocus();
    void PlaceFrame();
    void BuildFrame();
    // The direction held on the keys, the d-pad or the stick (0 when none or several).
    glm::ivec2 HeldDirection() const;
    // The pointers held between frames may outlive their objects.
    template <class T>
    bool Alive(const T* component) const;

    Button* _pressed = nullptr;
    ScrollRect* _dragCandidate = nullptr;
    ScrollRect* _dragging = nullptr;
    glm::vec2 _downViewport{0.0f};

    UiLayer* _top = nullptr;
    double _topSince = -std::numeric_limits<double>::infinity();
    Button* _focus = nullptr;
    // Where the focus was, to find the nearest button when it goes away.
    UiRect _focusRect;
    bool _focusShown = false;
    std::map<const UiLayer*, Button*> _remembered;
    glm::ivec2 _heldDirection{0};
    double _nextRepeat = 0.0;

    GameObject* _frame = nullptr;
    Canvas* _frameCanvas = nullptr;
    std::array<RectTransform*, 8> _frameBars{};
};

}  // namespace orbitune
