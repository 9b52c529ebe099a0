/*
 * Works out which layers of a scene are showing and in what drawing order, and runs the back rule
 * of a layer. For each enabled layer it climbs to the root to build a sort key, then sorts the
 * layers by these keys. Nothing is cached, so each call searches the scene again.
 */
#include "platform/ui/UiLayer.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

#include <algorithm>

namespace orbitune {
namespace {

// Where an object is drawn: its root canvas's order, then the sibling places from the
// root down (children after their parent, later siblings after earlier ones).
struct DrawPlace {
    int sortingOrder = 0;
    std::vector<int> path;

    bool operator<(const DrawPlace& other) const {
        if (sortingOrder != other.sortingOrder) {
            return sortingOrder < other.sortingOrder;
        }
        // A path that begins another sorts first: parent {0, 2} comes before its child {0, 2, 0},
        // and that child before the next sibling {0, 3}.
        return path < other.path;
    }
};

int SiblingPlace(const Transform& t) {
    const Transform* parent = t.parent();
    if (!parent) {
        return 0;
    }
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->GetChild(i) == &t) {
            return i;
        }
    }
    return 0;
}

DrawPlace PlaceOf(const GameObject& object) {
    DrawPlace place;
    const Canvas* root = nullptr;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        place.path.push_back(SiblingPlace(*t));
        // The climb goes on after a hit, so the outermost canvas wins and the sortingOrder of a
        // nested one has no effect here.
        if (const Canvas* canvas = t->gameObject().GetComponent<Canvas>()) {
            root = canvas;
        }
    }
    std::reverse(place.path.begin(), place.path.end());
    place.sortingOrder = root ? root->sortingOrder : 0;
    return place;
}

}  // namespace

bool UiLayer::Back() {
    // A back button that cannot be clicked right now does not end the rule: onBack still gets its
    // turn.
    if (backButton && backButton->CanBeClicked()) {
        backButton->Click();
        return true;
    }
    if (onBack) {
        onBack();
        return true;
    }
    return false;
}

std::vector<UiLayer*> UiLayer::Shown(const Scene& scene) {
    std::vector<std::pair<DrawPlace, UiLayer*>> placed;
    for (UiLayer* layer : scene.FindObjectsOfType<UiLayer>()) {
        if (layer->isActiveAndEnabled()) {
            placed.emplace_back(PlaceOf(layer->gameObject()), layer);
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<UiLayer*> shown;
    shown.reserve(placed.size());
    for (const auto& [place, layer] : placed) {
        shown.push_back(layer);
    }
    return shown;
}

UiLayer* UiLayer::Top(const Scene& scene) {
    const std::vector<UiLayer*> shown = Shown(scene);
    return shown.empty() ? nullptr : shown.back();
}

}  // namespace orbitune
