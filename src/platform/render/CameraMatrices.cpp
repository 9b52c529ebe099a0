/*
 * Turns a camera's pose and lens settings into drawing matrices, and uses them to place world
 * points in a picture. For takes a snapshot, so a camera that moves needs a new one; WorldToPixel
 * works from that snapshot's viewProjection.
 */
#include "platform/render/CameraMatrices.h"

#include "platform/Camera.h"
#include "platform/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace orbitune {

CameraMatrices CameraMatrices::For(const Camera& camera, float aspect) {
    CameraMatrices m;
    const Transform& transform = camera.transform();
    m.position = transform.position();
    const glm::quat rotation = transform.rotation();
    m.right = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    m.up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    m.forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), m.position) * glm::mat4_cast(rotation);
    // The mirror applies after the inverse: a point 5 units ahead has z = 5 in camera space and -5
    // here, the side glm::perspective looks toward.
    m.view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
    const float nearPlane = std::max(0.001f, camera.nearClipPlane);
    // Keeping far at twice near or more stops the projection dividing by a zero depth range.
    const float farPlane = std::max(nearPlane * 2.0f, camera.farClipPlane);
    m.projection = glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)),
                                    std::max(aspect, 0.01f), nearPlane, farPlane);
    m.viewProjection = m.projection * m.view;
    return m;
}

bool CameraMatrices::WorldToPixel(const glm::vec3& world, int width, int height,
                                  glm::vec2& pixel) const {
    const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
    if (clip.w <= 0.0f) {
        return false;
    }
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    pixel.x = (ndc.x * 0.5f + 0.5f) * static_cast<float>(width);
    // Rows count downward while ndc.y grows upward: ndc.y = 0.5 at height 100 gives 25.
    pixel.y = (1.0f - (ndc.y * 0.5f + 0.5f)) * static_cast<float>(height);
    return true;
}

}  // namespace orbitune
