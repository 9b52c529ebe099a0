#pragma once

#include "platform/Color.h"

#include <glm/vec4.hpp>

#include <string>

namespace orbitune {

class Button;
class GameObject;
class Image;
class Text;

// Building blocks of the dialogs the engine's service stand-ins draw over the game (the
// review sheet, the consent form): elements placed by fractions of their parent, labels,
// panels and buttons with a caption.
namespace OverlayElements {

// A canvas of its own, drawn above the game's (and taking the pointer where it draws),
// on `object`, which then covers the whole screen.
void MakeOverlayCanvas(GameObject& object, int sortingOrder);

// A child of `parent` covering `rect` (x, y, width, height as fractions of the parent,
// origin bottom left).
GameObject& Element(const std::string& name, GameObject& parent, const glm::vec4& rect);

Image& Panel(GameObject& object, Color color, const std::string& sprite = "ui/panel");
Text& Label(GameObject& object, std::string text, float size, Color color, bool bold = false);
// A button with its caption; its image tints with the button's state.
Button& CaptionButton(const std::string& name, GameObject& parent, const glm::vec4& rect,
                      std::string caption, Color fill, Color textColor);

void SetShown(GameObject* object, bool shown);

}  // namespace OverlayElements

}  // namespace orbitune
