/*
 * Drives buttons through simulated input, frame by frame, and says in words why a click did not
 * come. The pointer route makes its checks from cheap to exact and then taps; the key route walks
 * the focus of the scene's UiInput to the button and presses it there. Both first wait out the top
 * layer's press guard, and both learn of the click from a temporary onClick listener. A click may
 * destroy the button while frames run, so the name and the scene used afterwards are taken before
 * the press.
 */
#include "platform/ui/UiClick.h"

#include "platform/ui/LayoutGroup.h"

#include "platform/FrameDriver.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace orbitune::UiClick {
namespace {

// Built from the object upwards, putting each parent's name in front: Play under Content under
// PlayScreen gives "PlayScreen/Content/Play", the form of path that Find takes.
std::string NameOf(const GameObject& object) {
    std::string path = object.name;
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
        path = t->gameObject().name + "/" + path;
    }
    return path;
}

// Compares addresses and does not follow the pointer, so it can be asked about a button that its
// own click has destroyed.
bool StillThere(const Scene& scene, const Button* button) {
    const auto all = scene.FindObjectsOfType<Button>(true);
    return std::find(all.begin(), all.end(), button) != all.end();
}

// A layer that has just come on top takes no press for a moment (as a hurried second tap
// would be): wait that out, as a person's next tap would come later anyway.
void WaitUntilPressesAreTaken(FrameDriver& backend, const Scene& scene) {
    // Frames, not seconds. When they run out the caller simply goes on, and its own check of the
    // click reports the failure.
    constexpr int kLongestWait = 600;
    UiInput* input = scene.FindObjectOfType<UiInput>();
    for (int i = 0; input && !input->TakesPresses() && i < kLongestWait; ++i) {
        if (!backend.RunFrame()) {
            return;
        }
    }
}

}  // namespace

GameObject* Find(const Scene& scene, std::string_view path) {
    const size_t slash = path.find('/');
    // "A/B/C" splits into "A", looked up in the scene, and "B/C", looked up below it. Without a
    // slash the position is npos, so substr takes the whole path and this lookup is already the
    // answer.
    GameObject* first = scene.Find(path.substr(0, slash));
    if (!first || slash == std::string_view::npos) {
        return first;
    }
    Transform* below = first->transform().Find(path.substr(slash + 1));
    return below ? &below->gameObject() : nullptr;
}

glm::vec2 ViewportCenter(const RectTransform& rect) {
    return rect.ViewportRect().center();
}

UiClickResult ClickButton(FrameDriver& backend, Button& button) {
    WaitUntilPressesAreTaken(backend, button.gameObject().scene());
    const std::string name = NameOf(button.gameObject());
    if (!button.gameObject().activeInHierarchy()) {
        return {false, name + " is not shown"};
    }
    if (!button.IsInteractable()) {
        return {false, name + " is not interactable"};
    }
    const auto* rect = button.gameObject().GetComponent<RectTransform>();
    if (!rect) {
        return {false, name + " has no RectTransform"};
    }
    // Where the layouts put it now, as the press will find it.
    LayoutGroup::RebuildAll(button.gameObject().scene());
    const glm::vec2 centre = ViewportCenter(*rect);
    // Only the centre counts, edges included: a button half off the screen passes as long as its
    // middle is on it.
    if (centre.x < 0.0f || centre.y < 0.0f || centre.x > 1.0f || centre.y > 1.0f) {
        return {false, name + " lies off screen"};
    }
    const Scene& scene = button.gameObject().scene();
    // ButtonAt goes from the topmost element up to the button that holds it, so the button's own
    // label does not count as a cover. "Nothing" is reported when no element takes the pointer
    // there, as when a mask cuts the button off at its centre.
    if (Button* reached = UiInput::ButtonAt(scene, centre); reached != &button) {
        GameObject* top = UiInput::RaycastTop(scene, centre);
        return {false, name + " is covered by " + (top ? NameOf(*top) : std::string("nothing"))};
    }
    // The listener holds a share of the flag, so the flag stays valid however long the listener
    // lives.
    auto clicked = std::make_shared<bool>(false);
    const ListenerId listener = button.onClick.AddListener([clicked] { *clicked = true; });
    Tap(backend, centre);
    if (StillThere(scene, &button)) {
        button.onClick.RemoveListener(listener);
    }
    if (!*clicked) {
        // Two frames have run since the check above, so what is on top is looked up again: the
        // interface may have moved or changed under the press.
        GameObject* top = UiInput::RaycastTop(scene, centre);
        return {false, name + " took the press but raised no click (now on top there: " +
                           (top ? NameOf(*top) : std::string("nothing")) + ")"};
    }
    return {true, {}};
}

UiClickResult ClickButton(FrameDriver& backend, const Scene& scene, std::string_view path) {
    GameObject* object = Find(scene, path);
    if (!object) {
        return {false, "no object " + std::string(path)};
    }
    Button* button = object->GetComponent<Button>();
    if (!button) {
        return {false, std::string(path) + " is not a button"};
    }
    return ClickButton(backend, *button);
}

void Tap(FrameDriver& backend, glm::vec2 viewport) {
    // UiInput handles press and release in branches of one if chain, one of them a frame, so each
    // gets a frame of its own.
    backend.PointerDown(viewport);
    backend.RunFrame();
    backend.PointerUp();
    backend.RunFrame();
}

namespace {

// Pressed on one frame, up on the next: a second press is a press again.
void Press(FrameDriver& backend, Keys keys, KeyCode key, PadButton button) {
    if (keys == Keys::Keyboard) {
        backend.TapKey(key);
    } else {
        backend.TapPadButton(button);
    }
    backend.RunFrames(2);
}

// Takes one step along one axis; x is looked at first, and a zero direction would count as down.
void Step(FrameDriver& backend, Keys keys, glm::ivec2 direction) {
    if (direction.x > 0) {
        Press(backend, keys, KeyCode::RightArrow, PadButton::DpadRight);
    } else if (direction.x < 0) {
        Press(backend, keys, KeyCode::LeftArrow, PadButton::DpadLeft);
    } else if (direction.y > 0) {
        Press(backend, keys, KeyCode::UpArrow, PadButton::DpadUp);
    } else {
        Press(backend, keys, KeyCode::DownArrow, PadButton::DpadDown);
    }
}

glm::vec2 CentreOf(const Button& button) {
    const auto* rect = button.gameObject().GetComponent<RectTransform>();
    return rect ? rect->CanvasRect().center() : glm::vec2(0.0f);
}

}  // namespace

UiClickResult PressWithKeys(FrameDriver& backend, Button& button, Keys keys) {
    const Scene& scene = button.gameObject().scene();
    // A key pressed at the end of the press before is let go first.
    backend.RunFrame();
    WaitUntilPressesAreTaken(backend, scene);
    const std::string name = NameOf(button.gameObject());
    UiInput* input = scene.FindObjectOfType<UiInput>();
    UiLayer* top = UiLayer::Top(scene);
    if (!input || !top) {
        return {false, name + ": no layer takes keys"};
    }
    const std::vector<Button*> focusable = UiInput::FocusableButtons(*top);
    // The list already leaves out buttons that cannot be clicked and those off screen outside a
    // list, so they end here too.
    if (std::find(focusable.begin(), focusable.end(), &button) == focusable.end()) {
        return {false, name + " is not a button of the top layer " + NameOf(top->gameObject())};
    }
    // A walk of at most a few steps a button, each toward the button along the longer way
    // first; where that leads nowhere the other way, and on a keyboard Tab.
    const int limit = 4 * static_cast<int>(focusable.size()) + 4;
    // Being focused is not enough: the focus must also be shown, since a first key only shows it.
    // Five buttons allow 24 rounds, which ends a walk that goes back and forth.
    for (int step = 0; step < limit && !(input->focused() == &button && input->focusShown());
         ++step) {
        Button* from = input->focused();
        if (!from || !input->focusShown()) {
            Step(backend, keys, {0, 1});  // the first key shows the focus
            continue;
        }
        const glm::vec2 way = CentreOf(button) - CentreOf(*from);
        // A way of (300, -40) gives right as the step along and down as the step across.
        const glm::ivec2 along = std::abs(way.x) >= std::abs(way.y)
                                     ? glm::ivec2(way.x > 0 ? 1 : -1, 0)
                                     : glm::ivec2(0, way.y > 0 ? 1 : -1);
        const glm::ivec2 across =
            along.x != 0 ? glm::ivec2(0, way.y > 0 ? 1 : -1) : glm::ivec2(way.x > 0 ? 1 : -1, 0);
        Step(backend, keys, along);
        // The step across is tried only when there is some distance to cover that way; on a way of
        // (300, 0) it is skipped.
        if (input->focused() == from && (along.x != 0 ? way.y : way.x) != 0.0f) {
            Step(backend, keys, across);
        }
        if (input->focused() == from && keys == Keys::Keyboard) {
            // The pad button is a filler here, since Press does not read it for the keyboard.
            Press(backend, keys, KeyCode::Tab, PadButton::Count);
        }
        if (input->focused() == from) {
            return {false, name + ": the focus cannot leave " + NameOf(from->gameObject())};
        }
    }
    if (input->focused() != &button) {
        return {false, name + " is out of the focus's reach"};
    }
    // The walk took frames in which another layer may have come on top, and UiInput drops a submit
    // while that layer's guard lasts.
    WaitUntilPressesAreTaken(backend, scene);
    auto clicked = std::make_shared<bool>(false);
    const ListenerId listener = button.onClick.AddListener([clicked] { *clicked = true; });
    if (keys == Keys::Keyboard) {
        backend.TapKey(KeyCode::Return);
    } else {
        backend.TapPadButton(PadButton::A);
    }
    // The press is seen in this one frame, as a click is on the frame the finger lifts.
    backend.RunFrame();
    if (StillThere(scene, &button)) {
        button.onClick.RemoveListener(listener);
    }
    if (!*clicked) {
        return {false, name + " was focused and pressed but raised no click"};
    }
    return {true, {}};
}

}  // namespace orbitune::UiClick
