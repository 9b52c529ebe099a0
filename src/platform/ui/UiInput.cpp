/*
 * Turns pointer, wheel, keyboard and controller input into button clicks, list scrolling and a
 * focus frame. Update follows the top layer first, because the press guard and the focus depend on
 * it, then handles the pointer, the wheel and the keys; LateUpdate places the frame round the
 * result. Hits are found by walking the canvases from bottom to top and keeping the last match.
 * The pressed button and the dragged list are kept across frames as plain pointers, so they are
 * looked up in the scene before they are followed.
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
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiFocusFinder.h"
#include "platform/ui/UiLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orbitune {
namespace {

// Rectangles that do not meet give an empty one, not a negative size: spans 0..10 and 20..30 give
// low 20 and high max(20, 10) = 20, so width 0.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    const glm::vec2 low = glm::max(a.min, b.min);
    const glm::vec2 high = glm::max(low, glm::min(a.max(), b.max()));
    return {low, high - low};
}

UiRect Unbounded() {
    // A quarter of the largest float leaves room for the sums: the size is half of it, and -big +
    // 2 * big is still finite.
    constexpr float big = std::numeric_limits<float>::max() / 4.0f;
    return {{-big, -big}, {2.0f * big, 2.0f * big}};
}

// An enabled button takes the pointer even when it cannot be clicked at the moment, so it still
// covers what lies behind it; ButtonAt then returns null.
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

// Goes depth first, parent before children and children in order, so a later visit lies over an
// earlier one. The clip is passed by value: a mask narrows it for its own subtree and leaves the
// siblings alone.
void Visit(GameObject& object, Canvas& canvas, UiRect clip,
           const std::function<void(const UiTarget&)>& visit) {
    // Ends the whole subtree, so children of an inactive object are not reached whatever their own
    // state.
    if (!object.activeSelf()) {
        return;
    }
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (rect) {
        const UiRect onCanvas = rect->CanvasRect();
        // Reported before the element's own mask is applied, because a mask cuts its children and
        // not itself.
        if (TakesPointer(object)) {
            visit(UiTarget{&object, &canvas, onCanvas, clip});
        }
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
        if (!parent || !parent->gameObject().GetComponentInParent<Canvas>()) {
            roots.push_back(canvas);
        }
    }
    // Lowest first, so the canvas searched last is the one on top. The stable sort keeps canvases
    // of equal order as the scene listed them, which makes the winner among them the last listed.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return roots;
}

// How the focus frame looks, in canvas units: a light band with a dark rim each side, a
// little out from the button, breathing a few units.
constexpr float kFrameGap = 8.0f;
constexpr float kFrameLight = 8.0f;
constexpr float kFrameRim = 4.0f;
constexpr float kFrameBreath = 4.0f;
constexpr float kFrameBreathSeconds = 1.2f;
// Canvas units kept free around a focused button scrolled into a list's view.
constexpr float kScrollMargin = 24.0f;
// A held direction moves the focus again after this long, then this often.
constexpr double kRepeatDelay = 0.4;
constexpr double kRepeatEvery = 0.12;
// How far the stick must go to move the focus.
constexpr float kStickPush = 0.5f;

// The masks above an element, on its canvas.
UiRect ClipOf(const GameObject& object) {
    UiRect clip = Unbounded();
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
        const GameObject& above = t->gameObject();
        const auto* mask = above.GetComponent<RectMask2D>();
        const auto* rect = above.GetComponent<RectTransform>();
        if (mask && mask->enabled() && rect) {
            clip = Intersect(clip, rect->CanvasRect());
        }
    }
    return clip;
}

// An object counts as under itself, so a list sitting on the layer's own object belongs to the
// layer.
bool IsUnder(const GameObject& object, const GameObject& ancestor) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (&t->gameObject() == &ancestor) {
            return true;
        }
    }
    return false;
}

// Where a button shows, in its canvas's units, laid out as it is now.
UiRect RectOf(const Button& button) {
    const auto* rect = button.gameObject().GetComponent<RectTransform>();
    return rect ? rect->CanvasRect() : UiRect{};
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
    // Positions may be stale after a change in this frame, so the layouts are brought up to date
    // before anything is compared.
    LayoutGroup::RebuildAll(scene);
    GameObject* top = nullptr;
    ForEachTarget(scene, [&](const UiTarget& target) {
        // Each canvas has its own units, so the point is converted for the canvas of the target at
        // hand.
        const glm::vec2 point = target.canvas->ViewportToCanvas(viewport);
        if (target.rect.Contains(point) && target.clip.Contains(point)) {
            // No early exit: a later target lies over an earlier one and replaces it.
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
    // The topmost element decides alone. If it belongs to no clickable button the answer is null,
    // even with a button right behind it.
    Button* button = top->GetComponentInParent<Button>();
    return button && button->CanBeClicked() ? button : nullptr;
}

GameObject* UiInput::RaycastTop(glm::vec2 viewport) const {
    return RaycastTop(gameObject().scene(), viewport);
}

Button* UiInput::ButtonAt(glm::vec2 viewport) const {
    return ButtonAt(gameObject().scene(), viewport);
}

void UiInput::Awake() {
    BuildFrame();
}

void UiInput::Update() {
    FollowTopLayer();
    const Input& in = input();
    const glm::vec2 position = in.mousePositionViewport();
    if (in.GetMouseButtonDown(0)) {
        // The pointer is in use: the focus frame goes until a key or a controller is.
        _focusShown = false;
        if (TakesPresses()) {
            PointerDown(position);
        } else {
            // A press during the guard leaves nothing pressed, so lifting the finger later clicks
            // nothing either, even if the guard has run out by then.
            Release();
        }
    } else if (in.GetMouseButton(0)) {
        PointerHeld(position);
    } else if (in.GetMouseButtonUp(0)) {
        PointerUp(position);
    }
    if (in.scrollDelta() != glm::vec2(0.0f)) {
        Scroll(in.scrollDelta(), position);
    }
    Navigate();
}

void UiInput::LateUpdate() {
    PlaceFrame();
}

bool UiInput::TakesPresses() {
    // Callers outside Update may ask just after a layer has changed, so the guard's start is
    // brought up to date first. With a guard of 0.3 seconds and a layer on top since 10.0, presses
    // count from 10.3.
    FollowTopLayer();
    return time().unscaledTime() - _topSince >= pressGuardSeconds;
}

// Does nothing while the top layer stays the same, so it can be called as often as needed without
// restarting the guard.
void UiInput::FollowTopLayer() {
    UiLayer* top = UiLayer::Top(gameObject().scene());
    if (top == _top) {
        return;
    }
    if (_top) {
        // Kept for EnsureFocus, which gives the focus back when this layer comes on top again.
        _remembered[_top] = _focus;
    }
    _top = top;
    // With no layer at all there is nothing a hurried tap could have been meant for.
    _topSince = top ? time().unscaledTime() : -std::numeric_limits<double>::infinity();
    // A null focus tells EnsureFocus to choose afresh, not to look for the button nearest to one
    // on the old layer. With the held direction cleared, a key still down counts as newly pressed
    // on the new layer.
    _focus = nullptr;
    _heldDirection = {0, 0};
}

std::vector<Button*> UiInput::FocusableButtons(const UiLayer& layer) {
    std::vector<Button*> found;
    for (Button* button : layer.gameObject().GetComponentsInChildren<Button>()) {
        const auto* rect = button->gameObject().GetComponent<RectTransform>();
        if (!button->CanBeClicked() || !rect) {
            continue;
        }
        const ScrollRect* list = button->gameObject().GetComponentInParent<ScrollRect>();
        // Buttons in an active list count even when scrolled off the screen, since SetFocus
        // scrolls them into view. A list above the layer does not count, hence the check that it
        // lies within.
        const bool inList =
            list && list->isActiveAndEnabled() && IsUnder(list->gameObject(), layer.gameObject());
        const glm::vec2 centre = rect->ViewportRect().center();
        const bool onScreen =
            centre.x >= 0.0f && centre.y >= 0.0f && centre.x <= 1.0f && centre.y <= 1.0f;
        if (inList || onScreen) {
            found.push_back(button);
        }
    }
    return found;
}

Button* UiInput::focused() const {
    return _top && _top->takesFocus ? _focus : nullptr;
}

void UiInput::Focus(Button* button) {
    FollowTopLayer();
    if (!_top || !_top->takesFocus) {
        return;
    }
    // A button that cannot take the focus now, null included, is ignored: the focus and its frame
    // stay as they were.
    const std::vector<Button*> buttons = FocusableButtons(*_top);
    if (std::find(buttons.begin(), buttons.end(), button) != buttons.end()) {
        SetFocus(button);
        _focusShown = true;
    }
}

void UiInput::SetFocus(Button* button) {
    const bool moved = button != _focus;
    _focus = button;
    if (!button) {
        return;
    }
    // The list scrolls by the button's rectangle, so the layouts must be settled first.
    LayoutGroup::RebuildAll(gameObject().scene());
    // Scrolls only when the focus moves; setting the same button again leaves the list where the
    // player scrolled it.
    if (moved) {
        if (ScrollRect* list = button->gameObject().GetComponentInParent<ScrollRect>()) {
            if (const auto* rect = button->gameObject().GetComponent<RectTransform>()) {
                list->ScrollIntoView(*rect, kScrollMargin);
            }
        }
    }
    // Read after the scrolling, so it is the place where the button now shows. EnsureFocus
    // measures from it once the button is gone.
    _focusRect = RectOf(*button);
}

// The focus stays where it is while its button can take it; when the button goes (a
// bought song's buy button), the nearest one takes it; on a layer that just came on top,
// the button focused when it was last on top, or its default, or its first.
void UiInput::EnsureFocus() {
    if (!_top || !_top->takesFocus) {
        return;
    }
    const std::vector<Button*> buttons = FocusableButtons(*_top);
    const auto has = [&buttons](const Button* b) {
        return b && std::find(buttons.begin(), buttons.end(), b) != buttons.end();
    };
    if (has(_focus)) {
        // Refreshed on each call while the button is there, so the last known place is at hand in
        // the frame it disappears.
        _focusRect = RectOf(*_focus);
        return;
    }
    if (buttons.empty()) {
        _focus = nullptr;
        return;
    }
    // The old button may be destroyed by now: its pointer is only tested for null, and the
    // distances are measured from the remembered rectangle.
    if (_focus) {
        Button* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (Button* b : buttons) {
            const float d = glm::length(RectOf(*b).center() - _focusRect.center());
            if (d < best) {
                best = d;
                nearest = b;
            }
        }
        SetFocus(nearest);
        return;
    }
    // The remembered button may have gone or been switched off meanwhile, so it counts only if it
    // is in today's list; the default is tested the same way.
    if (auto it = _remembered.find(_top); it != _remembered.end() && has(it->second)) {
        SetFocus(it->second);
        return;
    }
    if (has(_top->defaultFocus)) {
        SetFocus(_top->defaultFocus);
        return;
    }
    std::vector<UiRect> rects;
    for (const Button* b : buttons) {
        rects.push_back(RectOf(*b));
    }
    // There is at least one button here, as the empty case returned above, so front() is valid.
    SetFocus(buttons[static_cast<size_t>(UiFocusFinder::ReadingOrder(rects).front())]);
}

glm::ivec2 UiInput::HeldDirection() const {
    const Input& in = input();
    // Each side is a bool, so the difference is -1, 0 or 1 and opposite keys cancel out.
    const int keyX = (in.GetKey(KeyCode::RightArrow) || in.GetPadButton(PadButton::DpadRight)) -
                     (in.GetKey(KeyCode::LeftArrow) || in.GetPadButton(PadButton::DpadLeft));
    const int keyY = (in.GetKey(KeyCode::UpArrow) || in.GetPadButton(PadButton::DpadUp)) -
                     (in.GetKey(KeyCode::DownArrow) || in.GetPadButton(PadButton::DpadDown));
    // Keys give a direction on one axis only. Two axes at once, or none, leave the choice to the
    // stick.
    if (keyX != 0 && keyY == 0) {
        return {keyX, 0};
    }
    if (keyY != 0 && keyX == 0) {
        return {0, keyY};
    }
    const float x = in.padAxis(PadAxis::LeftX);
    const float y = in.padAxis(PadAxis::LeftY);
    if (std::max(std::abs(x), std::abs(y)) < kStickPush) {
        return {0, 0};
    }
    // The larger push wins and a tie goes sideways: (0.7, -0.3) is right, (0.2, -0.8) is down.
    return std::abs(x) >= std::abs(y) ? glm::ivec2(x > 0.0f ? 1 : -1, 0)
                                      : glm::ivec2(0, y > 0.0f ? 1 : -1);
}

void UiInput::Navigate() {
    if (!_top) {
        return;
    }
    const Input& in = input();
    if (in.GetKeyDown(KeyCode::Escape) || in.GetKeyDown(KeyCode::Backspace) ||
        in.GetPadButtonDown(PadButton::B)) {
        _top->Back();
        // Nothing else is read in this frame, because going back may already have changed the top
        // layer.
        return;
    }
    // Return with Alt held is not a submit.
    const bool submit = (in.GetKeyDown(KeyCode::Return) && !in.GetKey(KeyCode::Alt)) ||
                        in.GetKeyDown(KeyCode::Space) || in.GetPadButtonDown(PadButton::A);
    // Must come before focused() is asked: the focused button may have gone since the last frame,
    // or the layer may be new.
    EnsureFocus();
    if (!focused()) {
        // A layer without a focus can still answer the submit key itself, under the same guard as
        // a button.
        if (submit && _top->onSubmit && TakesPresses()) {
            _top->onSubmit();
        }
        return;
    }
    if (submit) {
        _focusShown = true;
        Submit();
        // The click can change layers or destroy the button, so the focus is not moved in the same
        // frame.
        return;
    }
    if (in.GetKeyDown(KeyCode::Tab)) {
        if (_focusShown) {
            StepFocus(in.GetKey(KeyCode::Shift) ? -1 : 1);
        }
        _focusShown = true;
    }
    const glm::ivec2 direction = HeldDirection();
    const double now = time().unscaledTime();
    bool act = false;
    // A change of direction acts at once and starts the long delay; holding on then repeats at the
    // short interval. Held from time 0, the focus is due to move at about 0, 0.4, 0.52 and 0.64
    // seconds, each on the first frame past that time. Letting go is a change too, but to zero, so
    // it does not act.
    if (direction != _heldDirection) {
        act = direction != glm::ivec2(0);
        _nextRepeat = now + kRepeatDelay;
    } else if (direction != glm::ivec2(0) && now >= _nextRepeat) {
        act = true;
        _nextRepeat = now + kRepeatEvery;
    }
    _heldDirection = direction;
    if (act) {
        // The first key shows where the focus is; the next ones move it.
        if (_focusShown) {
            MoveFocus(direction);
        }
        _focusShown = true;
    }
}

// Needs a top layer and a focused button, which Navigate has made sure of.
void UiInput::MoveFocus(glm::ivec2 direction) {
    LayoutGroup::RebuildAll(gameObject().scene());
    const std::vector<Button*> buttons = FocusableButtons(*_top);
    std::vector<UiRect> rects;
    for (const Button* b : buttons) {
        // Kept in step with the buttons, so an index from the finder is also an index into them.
        // The focused button's own rectangle may stay in, as the finder skips one equal to the
        // start.
        rects.push_back(RectOf(*b));
    }
    const int next = UiFocusFinder::InDirection(rects, RectOf(*_focus), direction);
    if (next >= 0) {
        SetFocus(buttons[static_cast<size_t>(next)]);
    }
}

void UiInput::StepFocus(int step) {
    LayoutGroup::RebuildAll(gameObject().scene());
    const std::vector<Button*> buttons = FocusableButtons(*_top);
    std::vector<UiRect> rects;
    for (const Button* b : buttons) {
        rects.push_back(RectOf(*b));
    }
    const std::vector<int> order = UiFocusFinder::ReadingOrder(rects);
    const auto n = static_cast<int>(order.size());
    for (int i = 0; i < n; ++i) {
        if (buttons[static_cast<size_t>(order[static_cast<size_t>(i)])] == _focus) {
            // Wraps round at both ends. The second modulo is for negative values: with 5 buttons,
            // a step of -1 from 0 gives (-1 % 5 + 5) % 5 = 4.
            const int to = ((i + step) % n + n) % n;
            SetFocus(buttons[static_cast<size_t>(order[static_cast<size_t>(to)])]);
            return;
        }
    }
}

void UiInput::Submit() {
    // A submit during the guard is dropped, not kept for later.
    if (_focus && TakesPresses()) {
        _focus->Click();
    }
}

void UiInput::Scroll(glm::vec2 notches, glm::vec2 viewport) {
    ScrollRect* list = nullptr;
    if (GameObject* under = RaycastTop(viewport)) {
        list = under->GetComponentInParent<ScrollRect>();
    }
    // With no usable list under the pointer, the wheel goes to the first active list of the top
    // layer. The one found before is cleared first, as it may be switched off.
    if ((!list || !list->isActiveAndEnabled()) && _top) {
        list = nullptr;
        for (ScrollRect* candidate : _top->gameObject().GetComponentsInChildren<ScrollRect>()) {
            if (candidate->isActiveAndEnabled()) {
                list = candidate;
                break;
            }
        }
    }
    // A list being dragged follows the pointer alone, so the wheel does not pull against it.
    if (list && list->isActiveAndEnabled() && list != _dragging) {
        // A notch away from the player shows what lies above.
        list->ScrollBy(-notches * wheelStep);
    }
}

void UiInput::BuildFrame() {
    _frame = gameObject().scene().CreateObject("FocusFrame", &transform());
    _frameCanvas = _frame->AddComponent<Canvas>();
    // Over every other canvas: the focused button may be on an overlay's.
    _frameCanvas->sortingOrder = 100000;
    _frame->AddComponent<RectTransform>()->StretchToParent();
    for (size_t i = 0; i < _frameBars.size(); ++i) {
        GameObject* bar = gameObject().scene().CreateObject("Bar", &_frame->transform());
        auto* rect = bar->AddComponent<RectTransform>();
        // With anchors and pivot at the bottom left, PlaceFrame can set a bar's lower left corner
        // and size directly.
        rect->anchorMin = rect->anchorMax = rect->pivot = {0.0f, 0.0f};
        auto* image = bar->AddComponent<Image>();
        // The frame's canvas is above the others, so a bar that took the pointer would hide the
        // button's edge from presses.
        image->raycastTarget = false;
        // The dark rims first, the light band over them.
        image->color = i < 4 ? Color(0.02f, 0.03f, 0.08f, 0.9f) : Color::White();
        _frameBars[i] = rect;
    }
    _frame->SetActive(false);
}

void UiInput::PlaceFrame() {
    if (!_frame) {
        return;
    }
    // The focused button may have been destroyed since Update, so it is looked up before its
    // rectangle is read.
    Button* button = focusShown() && Alive(_focus) ? _focus : nullptr;
    const auto* rect = button ? button->gameObject().GetComponent<RectTransform>() : nullptr;
    // Scrolled out of its list's view: no frame round what cannot be seen.
    const bool seen = rect && ClipOf(button->gameObject()).Contains(rect->CanvasRect().center());
    _frame->SetActive(seen);
    if (!_frame->activeSelf()) {
        return;
    }
    // The button may lie on a canvas with other units, so its corners go through viewport
    // coordinates into the frame's canvas.
    const UiRect onScreen = rect->ViewportRect();
    const glm::vec2 low = _frameCanvas->ViewportToCanvas(onScreen.min);
    const glm::vec2 high = _frameCanvas->ViewportToCanvas(onScreen.max());
    // The remainder is taken in double and only then narrowed, so the movement stays smooth
    // however long the game has run.
    const float phase = static_cast<float>(std::fmod(time().unscaledTime(), kFrameBreathSeconds)) /
                        kFrameBreathSeconds;
    // Runs from 0 at the start of a cycle to the full 4 units halfway, where the cosine is -1, and
    // back to 0 without a jump.
    const float breath = kFrameBreath * 0.5f * (1.0f - std::cos(phase * 6.2831853f));
    // Lays four bars as a ring: top, bottom, left, right. `out` is how far the outer edge lies
    // from the button, and the thickness runs inwards from there. The side bars stop short of the
    // top and bottom ones, so the see-through rim does not darken twice at the corners.
    const auto band = [&](size_t first, float out, float thickness) {
        const glm::vec2 min = low - glm::vec2(out);
        const glm::vec2 size = high - low + glm::vec2(2.0f * out);
        const glm::vec2 places[4][2] = {
            {{min.x, min.y + size.y - thickness}, {size.x, thickness}},
            {{min.x, min.y}, {size.x, thickness}},
            {{min.x, min.y + thickness}, {thickness, size.y - 2.0f * thickness}},
            {{min.x + size.x - thickness, min.y + thickness},
             {thickness, size.y - 2.0f * thickness}},
        };
        for (size_t k = 0; k < 4; ++k) {
            _frameBars[first + k]->anchoredPosition = places[k][0];
            // A ring lower than two thicknesses would give the side bars a negative height; they
            // shrink to nothing instead.
            _frameBars[first + k]->sizeDelta = glm::max(places[k][1], glm::vec2(0.0f));
        }
    };
    const float gap = kFrameGap + breath;
    // At rest the rim's bars reach from 8 to 24 units outside the button and the light band from
    // 12 to 20, which leaves 4 units of dark on either side of it.
    band(0, gap + kFrameLight + 2.0f * kFrameRim, kFrameLight + 2.0f * kFrameRim);
    band(4, gap + kFrameLight + kFrameRim, kFrameLight);
}

// Looks for the address among the scene's components without following it, so it can be asked
// about one already destroyed. Null is not alive.
template <class T>
bool UiInput::Alive(const T* component) const {
    if (!component) {
        return false;
    }
    const auto all = gameObject().scene().FindObjectsOfType<T>(true);
    return std::find(all.begin(), all.end(), component) != all.end();
}

void UiInput::PointerDown(glm::vec2 viewport) {
    // Clears what an earlier press may have left, so a button whose release was not seen does not
    // stay marked as pressed.
    Release();
    _downViewport = viewport;
    GameObject* top = RaycastTop(viewport);
    if (!top) {
        return;
    }
    Button* button = top->GetComponentInParent<Button>();
    if (button && button->CanBeClicked()) {
        _pressed = button;
        _pressed->_pressed = true;
    }
    // A press can hold both a button and the list round it. Which of them it is meant for is
    // settled in PointerHeld, by how far the pointer moves.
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
    // The list can be destroyed or switched off in mid-gesture; then the whole gesture ends, the
    // press on a button included.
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
    // Measured in units of the list's canvas, from where the press began. Below the threshold it
    // can still become a click.
    if (glm::length(to - from) < dragThreshold) {
        return;
    }
    // The list takes the gesture over: the press clicks nothing.
    if (Alive(_pressed)) {
        _pressed->_pressed = false;
    }
    _pressed = nullptr;
    _dragging = list;
    // The drag starts from the point of the press, not from here, so the content catches up with
    // the distance covered before the threshold.
    _dragging->BeginDrag(from);
    _dragging->Drag(to);
}

void UiInput::PointerUp(glm::vec2 viewport) {
    // Taken before Release, which clears these fields. Releasing first also means the click's
    // handlers run with the gesture already over.
    Button* pressed = Alive(_pressed) ? _pressed : nullptr;
    const bool wasDragging = _dragging != nullptr;
    Release();
    // The finger must lift over the button it pressed; sliding off it calls the click off, and
    // sliding back on restores it.
    if (!wasDragging && pressed && ButtonAt(viewport) == pressed) {
        pressed->Click();
    }
}

// Ends the gesture without a click. With nothing pressed or dragged it changes nothing, so it can
// be called at any point.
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
    // No more updates come while disabled, so a pressed button would keep its mark and a dragged
    // list would wait for an end to its drag.
    Release();
}

}  // namespace orbitune
