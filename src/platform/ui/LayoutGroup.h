#pragma once

#include "platform/Component.h"

#include <glm/vec2.hpp>

namespace orbitune {

class Scene;

// Inner margins of a layout group, in canvas units.
struct UiPadding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Places the active children of its element (lists and grids whose entries are made at
// run time). Arrange() runs whenever the event system looks for the pointer's target, so
// entries added during a frame take the pointer in their place; RebuildAll() does the
// same for a whole scene (the renderer calls it before drawing).
class LayoutGroup : public Component {
  public:
    UiPadding padding;
    // Sets this element's height to what its children take (its vertical anchors must
    // coincide, as for a list's content).
    bool fitHeight = false;

    virtual void Arrange() = 0;

    // Arranges every active group of the scene, the innermost first, so a list sees the
    // fitted heights of the groups inside it.
    static void RebuildAll(const Scene& scene);

  protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;
    void FitHeight(float contentHeight);
};

// Stacks the children top to bottom, each as wide as the group less its padding and as
// high as its own size says.
class VerticalLayoutGroup : public LayoutGroup {
  public:
    ORBITUNE_CLONABLE(VerticalLayoutGroup)

    float spacing = 0.0f;

    void Arrange() override;
};

// Puts the children in rows of `columns` cells of `cellSize`, left to right, top to
// bottom, the rows centred in the group's width.
class GridLayoutGroup : public LayoutGroup {
  public:
    ORBITUNE_CLONABLE(GridLayoutGroup)

    glm::vec2 cellSize{200.0f, 200.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    int columns = 3;

    void Arrange() override;
};

}  // namespace orbitune
