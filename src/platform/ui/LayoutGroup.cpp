/*
 * Positions the children of lists and grids by overwriting their anchors, pivot and anchored
 * position, so values set on those by hand do not last. Children hang from the group's top edge,
 * which is why offsets downwards are negative. RebuildAll() orders the groups by depth, and each
 * Arrange() ends by offering its content height to FitHeight().
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orbitune {
namespace {

// Inactive children are skipped and leave no gap, as are children without a RectTransform.
std::vector<RectTransform*> ActiveChildren(const Transform& parent) {
    std::vector<RectTransform*> children;
    for (int i = 0; i < parent.childCount(); ++i) {
        GameObject& child = parent.GetChild(i)->gameObject();
        if (!child.activeSelf()) {
            continue;
        }
        if (auto* rect = child.GetComponent<RectTransform>()) {
            children.push_back(rect);
        }
    }
    return children;
}

int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        ++depth;
    }
    return depth;
}

}  // namespace

void LayoutGroup::RebuildAll(const Scene& scene) {
    std::vector<std::pair<int, LayoutGroup*>> groups;
    for (LayoutGroup* group : scene.FindObjectsOfType<LayoutGroup>()) {
        if (group->enabled()) {
            groups.emplace_back(Depth(group->transform()), group);
        }
    }
    // Deeper groups go first because a list reads its children's sizeDelta.y, which a nested group
    // may only just have fitted.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [depth, group] : groups) {
        group->Arrange();
    }
}

void LayoutGroup::FitHeight(float contentHeight) {
    if (!fitHeight) {
        return;
    }
    if (auto* own = gameObject().GetComponent<RectTransform>()) {
        own->sizeDelta.y = contentHeight;
    }
}

void VerticalLayoutGroup::Arrange() {
    float y = padding.top;
    bool first = true;
    for (RectTransform* child : ActiveChildren(transform())) {
        if (!first) {
            y += spacing;
        }
        first = false;
        const float height = child->sizeDelta.y;
        child->anchorMin = {0.0f, 1.0f};
        child->anchorMax = {1.0f, 1.0f};
        child->pivot = {0.5f, 1.0f};
        // The child stretches between both side edges around a centred pivot, so uneven padding
        // shifts it by half the difference. With left 30 and right 10 in a group 400 wide, x is 10
        // and sizeDelta.x is -40, and the child spans 30 to 390.
        child->anchoredPosition = {(padding.left - padding.right) * 0.5f, -y};
        child->sizeDelta.x = -(padding.left + padding.right);
        y += height;
    }
    FitHeight(y + padding.bottom);
}

void GridLayoutGroup::Arrange() {
    // A column count of zero or less is treated as one, as the count divides the index below.
    const int perRow = std::max(1, columns);
    const auto* own = gameObject().GetComponent<RectTransform>();
    const float width = own ? own->LayoutRect().size.x : 0.0f;
    const float rowWidth = perRow * cellSize.x + (perRow - 1) * spacing.x;
    const float inner = width - padding.left - padding.right;
    // Three 200-wide cells in a 700-wide group without padding or spacing start at 50. Rows too
    // wide for the group start at the left padding instead of moving further left.
    const float left = padding.left + std::max(0.0f, (inner - rowWidth) * 0.5f);
    int index = 0;
    for (RectTransform* child : ActiveChildren(transform())) {
        const int row = index / perRow;
        const int column = index % perRow;
        child->anchorMin = {0.0f, 1.0f};
        child->anchorMax = {0.0f, 1.0f};
        child->pivot = {0.0f, 1.0f};
        child->anchoredPosition = {left + column * (cellSize.x + spacing.x),
                                   -(padding.top + row * (cellSize.y + spacing.y))};
        child->sizeDelta = cellSize;
        ++index;
    }
    // Rounds up, so 7 children at 3 per row make 3 rows; without children there are 0 rows and
    // only the padding remains.
    const int rows = (index + perRow - 1) / perRow;
    const float height =
        padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    FitHeight(height);
}

}  // namespace orbitune
