/*
 * Sets up a headless interface scene and turns gestures given in canvas units into pointer events.
 * A gesture's point is converted to viewport coordinates by the canvas and handed to the backend,
 * and then one frame runs, so its effects can be read when the call returns. There is a single
 * pointer, so a press must come before the moves and the release that belong to it.
 */
#pragma once

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInput.h"

#include <glm/vec2.hpp>

#include <string>

namespace orbitune::testing {

// A canvas on a 1080 x 1920 headless screen (canvas units are pixels) with the event system.
struct UiTestScene {
    // Declared before the engine, which is given its address, so that it is destroyed after the
    // engine.
    HeadlessDevice device{1080, 1920};
    Engine engine;
    HeadlessBackend backend{engine};
    GameObject* root = nullptr;
    Canvas* canvas = nullptr;
    UiInput* input = nullptr;

    UiTestScene() {
        // Provided before the canvas exists, because the canvas takes its size from the screen.
        engine.Provide<Device>(&device);
        root = engine.scene().CreateObject("Canvas");
        canvas = root->AddComponent<Canvas>();
        root->AddComponent<RectTransform>();
        input = root->AddComponent<UiInput>();
    }
    // Runs while the device and the backend still exist, since members are destroyed after this
    // body.
    ~UiTestScene() { engine.Shutdown(); }

    // An element of `size` with its centre at `centre` (canvas units from the bottom left).
    RectTransform* Element(const std::string& name, glm::vec2 centre, glm::vec2 size,
                           GameObject* parent = nullptr) {
        GameObject* object =
            engine.scene().CreateObject(name, &(parent ? parent : root)->transform());
        auto* rect = object->AddComponent<RectTransform>();
        // Both anchors sit at the parent's bottom left corner, so the position counts from there
        // and sizeDelta is the plain size. In a 300 x 300 parent the middle is therefore {150,
        // 150}, not {0, 0}.
        rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
        rect->anchoredPosition = centre;
        rect->sizeDelta = size;
        return rect;
    }

    // A button with an image, counting its clicks.
    Button* AddButton(const std::string& name, glm::vec2 centre, glm::vec2 size, int& clicks,
                      GameObject* parent = nullptr) {
        RectTransform* rect = Element(name, centre, size, parent);
        rect->gameObject().AddComponent<Image>();
        auto* button = rect->gameObject().AddComponent<Button>();
        // The counter is held by reference and has to outlive any click on the button.
        button->onClick.AddListener([&clicks] { ++clicks; });
        return button;
    }

    glm::vec2 Viewport(glm::vec2 canvasPoint) const {
        return canvas->CanvasToViewport(canvasPoint);
    }

    void Press(glm::vec2 canvasPoint) {
        backend.PointerDown(Viewport(canvasPoint));
        backend.RunFrame();
    }
    void MoveTo(glm::vec2 canvasPoint) {
        backend.PointerMove(Viewport(canvasPoint));
        backend.RunFrame();
    }
    void Release() {
        backend.PointerUp();
        backend.RunFrame();
    }
    void Tap(glm::vec2 canvasPoint) {
        Press(canvasPoint);
        Release();
    }
};

}  // namespace orbitune::testing
