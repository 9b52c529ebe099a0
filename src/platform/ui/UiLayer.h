#pragma once

#include "platform/Component.h"

#include <functional>
#include <vector>

namespace orbitune {

class Button;
class Scene;

// One layer of an interface: a screen, a pop-up, a sheet over a screen, an overlay. The
// top layer is the last drawn of those shown: canvases by sortingOrder, then within a
// canvas children over their parents and later siblings over earlier ones (the order the
// pointer is searched in, backwards). Keys and controllers act on the top layer alone:
// its buttons take the focus, and the back key (Escape, Backspace, a controller's B) does
// what the layer says: clicks its back button, or runs its back action, or nothing.
//
// A layer is shown while its object is active in the scene and it is enabled. It is not
// copied with its object (a copy would answer the back key of the original).
class UiLayer : public Component {
  public:
    // Where the focus goes when the layer comes on top (nullptr: its first button in
    // reading order).
    Button* defaultFocus = nullptr;
    // False for a layer whose keys are the game's own (a run steers with the arrows): no
    // button is focused or pressed by keys there; the back key still works.
    bool takesFocus = true;
    // What the back key does here: click this button (when it can be clicked), else run
    // onBack; with neither the layer keeps the back key to itself.
    Button* backButton = nullptr;
    std::function<void()> onBack;
    // Return, Space or a controller's A on a layer without a focused button.
    std::function<void()> onSubmit;

    // Runs the layer's back rule; whether something was there to run.
    bool Back();

    // The shown layers of the scene, bottom first; the last is the top one.
    static std::vector<UiLayer*> Shown(const Scene& scene);
    static UiLayer* Top(const Scene& scene);
};

}  // namespace orbitune
