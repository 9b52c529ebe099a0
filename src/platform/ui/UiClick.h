#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <string_view>

namespace orbitune {

class Button;
class GameObject;
class FrameDriver;
class RectTransform;
class Scene;

struct UiClickResult {
    bool clicked = false;
    // Why no click happened (empty when it did).
    std::string problem;

    explicit operator bool() const { return clicked; }
};

// Clicking interface buttons the way a finger does, for tests and the autoplay bot: the
// press goes through the engine's pointer and the event system, so a button that is
// hidden, covered, off screen or not interactable is not clicked.
namespace UiClick {

// An object by a path of names separated by '/': the first name is looked up in the
// whole scene, the rest below it ("PlayScreen/Content/Play_Button").
GameObject* Find(const Scene& scene, std::string_view path);

// The centre of an element in viewport coordinates (0..1, origin bottom left).
glm::vec2 ViewportCenter(const RectTransform& rect);

// Waits out the moment a layer that has just come on top takes no presses, checks that a
// press at the button's centre would reach it, then runs two frames: pointer down at the
// centre, pointer up there. Reports whether its click was raised.
UiClickResult ClickButton(FrameDriver& backend, Button& button);
UiClickResult ClickButton(FrameDriver& backend, const Scene& scene, std::string_view path);

// A press and release at a viewport point (two frames), whatever lies there.
void Tap(FrameDriver& backend, glm::vec2 viewport);

// How a button is reached without the pointer.
enum class Keys {
    Keyboard,    // the arrows (Tab where they lead nowhere), then Return
    Controller,  // the d-pad, then A
};

// The way a keyboard or a controller presses a button: the focus walked to it on the top
// layer, a key or button a frame at a time, then pressed. A button not on the top layer,
// or one the focus cannot reach, is not pressed. Reports whether its click was raised.
UiClickResult PressWithKeys(FrameDriver& backend, Button& button, Keys keys);

}  // namespace UiClick

}  // namespace orbitune
