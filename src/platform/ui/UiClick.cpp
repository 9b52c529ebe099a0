#include "platform/ui/UiClick.h"

#include "platform/ui/LayoutGroup.h"

#include "platform/FrameDriver.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInput.h"

#include <algorithm>
#include <memory>

namespace orbitune::UiClick {
namespace {

std::string NameOf(const GameObject& object) {
    std::string path = object.name;
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
        path = t->gameObject().name + "/" + path;
    }
    return path;
}

bool StillThere(const Scene& scene, const Button* button) {
    const auto all = scene.FindObjectsOfType<Button>(true);
    return std::find(all.begin(), all.end(), button) != all.end();
}

// A layer that has just come on top takes no press for a moment (as a hurried second tap
// would be): wait that out, as a person's next tap would come later anyway.
void WaitUntilPressesAreTaken(FrameDriver& backend, const Scene& scene) {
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
    if (centre.x < 0.0f || centre.y < 0.0f || centre.x > 1.0f || centre.y > 1.0f) {
        return {false, name + " lies off screen"};
    }
    const Scene& scene = button.gameObject().scene();
    if (Button* reached = UiInput::ButtonAt(scene, centre); reached != &button) {
        GameObject* top = UiInput::RaycastTop(scene, centre);
        return {false, name + " is covered by " + (top ? NameOf(*top) : std::string("nothing"))};
    }
    auto clicked = std::make_shared<bool>(false);
    const ListenerId listener = button.onClick.AddListener([clicked] { *clicked = true; });
    Tap(backend, centre);
    if (StillThere(scene, &button)) {
        button.onClick.RemoveListener(listener);
    }
    if (!*clicked) {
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
    backend.PointerDown(viewport);
    backend.RunFrame();
    backend.PointerUp();
    backend.RunFrame();
}

}  // namespace orbitune::UiClick
