#pragma once

#include "platform/ui/RectTransform.h"

#include <glm/vec2.hpp>

#include <vector>

namespace orbitune {

// Where the focus goes among an interface's buttons, from their rectangles alone (any
// one coordinate system, y up).
namespace UiFocusFinder {

// The rectangle the focus moves to from `from` in `direction` ((1, 0) right, (0, 1) up,
// and so on), or -1 when nothing lies that way. Rectangles that lie across the way the
// focus moves (overlapping it sideways) come first, the nearest of them, half the sideways
// offset counting as distance; otherwise the nearest one ahead within a cone of about 60
// degrees, a sideways step counting less than a step along the way.
int InDirection(const std::vector<UiRect>& rects, const UiRect& from, glm::ivec2 direction);

// The order Tab walks: rows from the top down (a row is those whose centres lie within
// half a height of its first), each from left to right. Indices into `rects`.
std::vector<int> ReadingOrder(const std::vector<UiRect>& rects);

}  // namespace UiFocusFinder

}  // namespace orbitune
