#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class Button;
class Canvas;
class GameObject;
class UIPanel;
class UIPopUp;
class UiInput;

// What building the interface from its layout file gave: the canvas with every screen and
// pop-up under it, or the problems that kept it from being built (then nothing is left in
// the scene).
struct UiLayout {
    GameObject* root = nullptr;
    Canvas* canvas = nullptr;
    UiInput* input = nullptr;
    // In layout order, as the view controller holds them.
    std::vector<UIPanel*> panels;
    std::vector<UIPopUp*> popUps;
    std::vector<std::string> errors;

    bool ok() const { return root != nullptr && errors.empty(); }

    // An object by its path below the canvas: "PlayScreen/Content/Play_Button".
    GameObject* Find(std::string_view path) const;
    // The button at that path, or nullptr.
    Button* FindButton(std::string_view path) const;
};

}  // namespace orbitune
