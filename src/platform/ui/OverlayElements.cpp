/*
 * Assembles simple dialogs in code from game objects and their interface components. Element()
 * creates a placed child object, Panel() and Label() add something visible to an existing one, and
 * CaptionButton() chains all three.
 */
#include "platform/ui/OverlayElements.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace orbitune::OverlayElements {

void MakeOverlayCanvas(GameObject& object, int sortingOrder) {
    object.AddComponent<Canvas>()->sortingOrder = sortingOrder;
    object.AddComponent<RectTransform>()->StretchToParent();
}

// The anchors carry the whole size and sizeDelta stays zero, so the element follows its parent
// when that is resized. A rect of (0.1, 0.2, 0.5, 0.3) gives anchors from (0.1, 0.2) to (0.6,
// 0.5).
GameObject& Element(const std::string& name, GameObject& parent, const glm::vec4& rect) {
    GameObject* object = parent.scene().CreateObject(name, &parent.transform());
    auto* transform = object->AddComponent<RectTransform>();
    transform->anchorMin = {rect.x, rect.y};
    transform->anchorMax = {rect.x + rect.z, rect.y + rect.w};
    transform->sizeDelta = {0.0f, 0.0f};
    return *object;
}

Image& Panel(GameObject& object, Color color, const std::string& sprite) {
    auto* image = object.AddComponent<Image>();
    image->sprite = sprite;
    image->color = color;
    return *image;
}

Text& Label(GameObject& object, std::string text, float size, Color color, bool bold) {
    auto* label = object.AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = size;
    label->color = color;
    label->bold = bold;
    return *label;
}

Button& CaptionButton(const std::string& name, GameObject& parent, const glm::vec4& rect,
                      std::string caption, Color fill, Color textColor) {
    GameObject& object = Element(name, parent, rect);
    Image& image = Panel(object, fill, "ui/button");
    auto* button = object.AddComponent<Button>();
    // The button tints only its background image; the caption is a separate child filling the
    // button and keeps its own colour.
    button->targetGraphic = &image;
    Label(Element("Caption", object, {0.0f, 0.0f, 1.0f, 1.0f}), std::move(caption), 44.0f,
          textColor, true);
    return *button;
}

// Ignores a null object and calls SetActive() only on a change, so repeating the same state does
// nothing.
void SetShown(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) {
        object->SetActive(shown);
    }
}

}  // namespace orbitune::OverlayElements
