#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace orbitune {

class Camera;

// View and projection of a camera. The scene's axes have the camera looking down its
// local +z with +x to the right and +y up on screen, so the view mirrors z into GL's
// convention.
struct CameraMatrices {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};

    static CameraMatrices For(const Camera& camera, float aspect);

    // Pixel of a world point in a picture of the given size (x from the left, y from the
    // top, pixel centres at .5); the bool is false behind the camera.
    bool WorldToPixel(const glm::vec3& world, int width, int height, glm::vec2& pixel) const;
};

}  // namespace orbitune
