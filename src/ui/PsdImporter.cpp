#include "ui/PsdImporter.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"

#include <fmt/format.h>

namespace orbitune {

void PsdImporter::Start() {
    const std::vector<SpriteRenderer*> layers =
        gameObject().GetComponentsInChildren<SpriteRenderer>();
    // The last found first. (Reverse iterators, not std::views::reverse: clang 14 cannot
    // compile GCC 12's ranges, and the fuzz build uses it.)
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        ImportLayer(**layer);
    }
    for (int i = 0; i < transform().childCount(); ++i) {
        GrowToCanvasUnits(*transform().GetChild(i));
    }
}

void PsdImporter::ImportLayer(SpriteRenderer& layer) {
    GameObject& object = layer.gameObject();
    // The engine clamps the place: a negative order puts the layer first, one beyond the
    // siblings puts it last.
    object.transform().SetSiblingIndex(layer.sortingOrder);
    if (object.GetComponent<Graphic>()) {
        Log::Warning(
            fmt::format("PsdImporter on {}: layer {} already shows a graphic; its sprite "
                        "renderer is left as it is",
                        gameObject().name, object.name));
        return;
    }
    if (!object.GetComponent<RectTransform>()) {
        auto* rect = object.AddComponent<RectTransform>();
        const glm::vec3 local = object.transform().localPosition();
        rect->anchoredPosition = {local.x, local.y};
        rect->sizeDelta = {1.0f, 1.0f};
    }
    auto* image = object.AddComponent<Image>();
    image->sprite = layer.sprite;
    image->color = layer.color;
    // A layer is a picture, not a control: it must not catch the clicks meant for what
    // lies under it.
    image->raycastTarget = false;
    object.RemoveComponent(&layer);
}

void PsdImporter::GrowToCanvasUnits(Transform& child) {
    const glm::vec3 local = child.localPosition();
    glm::vec2 position{local.x, local.y};
    if (auto* rect = child.gameObject().GetComponent<RectTransform>()) {
        // An element is placed by its rectangle; the size counts what the anchors span.
        const glm::vec2 size = rect->rectSize();
        rect->sizeDelta += size * (kUnitsPerLayerUnit - 1.0f);
        position = rect->anchoredPosition;
        rect->anchoredPosition = position * kUnitsPerLayerUnit;
    }
    child.SetLocalPosition(glm::vec3(position * kUnitsPerLayerUnit, 0.0f));
}

}  // namespace orbitune
