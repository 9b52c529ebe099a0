/*
 * Polls the keys once per Update and adds the value of each newly pressed one to a growing text.
 */
#include "data/SongRecorder.h"

#include "platform/Input.h"

#include <fmt/format.h>

#include <utility>

namespace orbitune {

void SongRecorder::Update() {
    const std::pair<KeyCode, int32_t> keys[] = {
        {KeyCode::Q, q}, {KeyCode::W, w}, {KeyCode::E, e}, {KeyCode::R, r}, {KeyCode::T, t},
        {KeyCode::Y, y}, {KeyCode::U, u}, {KeyCode::I, i}, {KeyCode::A, a}, {KeyCode::S, s},
        {KeyCode::D, d}, {KeyCode::F, f}, {KeyCode::G, g}, {KeyCode::H, h}, {KeyCode::J, j},
        {KeyCode::K, k}, {KeyCode::L, l}};
    for (const auto& [key, value] : keys) {
        if (input().GetKeyDown(key)) {
            // The text starts with a comma. Keys pressed in the same frame are added in table
            // order, not press order.
            finalString += fmt::format(",{0}", value);
        }
    }
}

}  // namespace orbitune
