#include "platform/ui/UiFocusFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace orbitune::UiFocusFinder {
namespace {

// A rectangle seen along the direction of travel: [low, high] ahead, [sideLow, sideHigh]
// across.
struct Projected {
    float low;
    float high;
    float sideLow;
    float sideHigh;
    float sideCentre() const { return 0.5f * (sideLow + sideHigh); }
};

Projected Project(const UiRect& rect, glm::ivec2 direction) {
    const bool alongX = direction.x != 0;
    const int sign = alongX ? direction.x : direction.y;
    const float low = alongX ? rect.min.x : rect.min.y;
    const float high = alongX ? rect.max().x : rect.max().y;
    const float sideLow = alongX ? rect.min.y : rect.min.x;
    const float sideHigh = alongX ? rect.max().y : rect.max().x;
    if (sign > 0) {
        return {low, high, sideLow, sideHigh};
    }
    return {-high, -low, sideLow, sideHigh};
}

}  // namespace

int InDirection(const std::vector<UiRect>& rects, const UiRect& from, glm::ivec2 direction) {
    if ((direction.x == 0) == (direction.y == 0)) {
        return -1;
    }
    const Projected f = Project(from, direction);
    const float fromCentre = 0.5f * (f.low + f.high);
    int best = -1;
    bool bestInBeam = false;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < rects.size(); ++i) {
        const Projected c = Project(rects[i], direction);
        // By the centres, so the focus also goes into a button that holds buttons (a
        // shop's card with its buy button) and out of it again.
        const float along = 0.5f * (c.low + c.high) - fromCentre;
        if (along < 0.5f || rects[i] == from) {
            continue;
        }
        const float gap = std::max(0.0f, c.low - f.high);
        const float side = std::abs(c.sideCentre() - f.sideCentre());
        const bool inBeam = c.sideLow < f.sideHigh && c.sideHigh > f.sideLow;
        // Off to the side, a button counts as that way only within a cone of about 60
        // degrees: a press to the left does not jump to the top of the screen.
        if (!inBeam && side > 2.0f * along) {
            continue;
        }
        const float score = inBeam ? gap + 0.5f * side : 13.0f * gap * gap + side * side;
        if ((inBeam && !bestInBeam) || (inBeam == bestInBeam && score < bestScore)) {
            best = static_cast<int>(i);
            bestInBeam = inBeam;
            bestScore = score;
        }
    }
    return best;
}

std::vector<int> ReadingOrder(const std::vector<UiRect>& rects) {
    std::vector<int> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&rects](int a, int b) {
        return rects[static_cast<size_t>(a)].center().y > rects[static_cast<size_t>(b)].center().y;
    });
    for (size_t start = 0; start < order.size();) {
        const UiRect& first = rects[static_cast<size_t>(order[start])];
        size_t end = start + 1;
        while (end < order.size()) {
            const UiRect& next = rects[static_cast<size_t>(order[end])];
            const float tolerance = 0.5f * std::min(first.size.y, next.size.y);
            if (first.center().y - next.center().y > tolerance) {
                break;
            }
            ++end;
        }
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                         order.begin() + static_cast<std::ptrdiff_t>(end), [&rects](int a, int b) {
                             return rects[static_cast<size_t>(a)].min.x <
                                    rects[static_cast<size_t>(b)].min.x;
                         });
        start = end;
    }
    return order;
}

}  // namespace orbitune::UiFocusFinder
