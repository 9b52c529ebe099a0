#pragma once

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Event.h"

namespace orbitune {

class Graphic;

// A pressable interface element. The event system (UiInput) clicks it when the pointer
// goes down and comes up again over it, it being the topmost element there each time.
// A button that is not interactable, or whose object is not active in the scene, takes
// no click (it still covers what lies below it).
class Button : public Component {
  public:
    ORBITUNE_CLONABLE(Button)

    Button() = default;
    // A copy (a song panel made from its template) starts without listeners: they belong
    // to whoever registered them on the original.
    Button(const Button& other);

    Event<> onClick;
    bool interactable = true;
    // A button that cannot be pressed is drawn faded, it and what it holds, unless it
    // shows that state in colours of its own (a price pill that stays readable).
    bool fadesWhenDisabled = true;

    // Tints the renderer applies to targetGraphic by state.
    Graphic* targetGraphic = nullptr;
    Color normalColor = Color::White();
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1.0f);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);

    bool IsInteractable() const { return interactable && enabled(); }
    // Active in the scene, enabled and interactable.
    bool CanBeClicked() const;
    // Held down by the pointer right now.
    bool isPressed() const { return _pressed; }
    // The tint for the current state.
    Color CurrentTint() const;

    // Delivers a click: raises onClick when the button can be clicked. Returns whether it
    // was raised. The event system calls it; so does code that presses a button itself.
    bool Click();

    void RemapReferences(const CloneMap& map) override;
    void OnDisable() override { _pressed = false; }

  private:
    friend class UiInput;
    bool _pressed = false;
};

}  // namespace orbitune
