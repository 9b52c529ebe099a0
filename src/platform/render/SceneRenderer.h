#pragma once

#include "platform/render/CameraMatrices.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/RenderStyle.h"
#include "platform/render/ShaderLibrary.h"
#include "platform/render/TextureCache.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace orbitune {

class Camera;
class Material;
class Renderer;
class Scene;
class Transform;

// Draws the engine's scene with OpenGL ES 3: what the main camera sees of every active,
// enabled Renderer (its mesh by name from the engine's MeshRegistry, each material slot
// with the GLSL program of its shader name, found through the engine's ShaderRegistry), the
// particle systems, and behind them the camera's clear: the scene's sky material (RenderSettings, a
// Skybox camera) or its solid background colour.
//
// Order: by the material's render queue; below 2500 (opaque) nearest first (a mesh
// counts as far as the far side of its bounding sphere, so an enclosing tunnel comes after
// what it encloses; a GPU's early depth test then spares the pixels behind), drawn with
// depth writes; from 2500 up (transparent) far to near with blending and no depth writes.
// The sky is drawn after the opaque geometry, on the far plane, over the background colour
// the frame was cleared to; a sky whose shader is broken shows that colour. Particles go after
// queue 3000 and before higher queues (such as a mask at 3001). Objects whose bounding sphere lies
// outside the view are skipped.
//
// Material properties reach the shader as uniforms of the same names ("_Color1",
// "_SplitPoint", ...); a property the material lacks takes the shader's default. They are
// uploaded again only when a program last drew another material or the material changed
// (Material::version). A "_ScrollSpeed" vector is integrated per material instance over
// the frame times into the uniform u_ScrollOffset, so turning a scroll off stops the
// texture where it is.
//
// Needs a current GL context for its whole life; draws into whatever framebuffer is
// bound.
class SceneRenderer {
  public:
    explicit SceneRenderer(std::string shaderDir);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    ShaderLibrary& shaders() { return _shaders; }
    TextureCache& textures() { return *_textures; }
    ParticleRenderer& particles() { return _particles; }
    RenderStyle style;
    // The view pushed by this many pixels (a shake); the interface is not.
    glm::ivec2 shake{0};
    // For timing the parts of a picture: called as soon as each is sent ("clear", each
    // draw by its shader's name, "sky", "particles"); a benchmark waits for the GPU there.
    // Unset in the game.
    std::function<void(const std::string& part)> partSent;

    // Advances scrolls, particles and shader time by `frameSeconds` (the time since the
    // previous picture), then draws the scene as its main camera (Camera::main, else the
    // first active camera) sees it into the bound framebuffer of width x height pixels.
    void Render(const Scene& scene, int width, int height, float frameSeconds);
    // The same from a given camera (null: clear to black).
    void Render(const Scene& scene, const Camera* camera, int width, int height,
                float frameSeconds);

    // Draws a renderer's mesh alone into the pixel rectangle (x, y from the bottom left,
    // width, height) of the bound framebuffer, from a camera of its own looking at the
    // mesh's centre: `rotation` turns the mesh, and its bounding sphere spans `fill` of the
    // rectangle's smaller side. Clears depth inside the rectangle only; leaves the viewport
    // and the scissor test set to the rectangle.
    void DrawModel(const Renderer& renderer, const glm::quat& rotation, glm::ivec4 pixels,
                   float fill);

    struct Stats {
        int drawCalls = 0;
        int particles = 0;
    };
    const Stats& stats() const { return _stats; }
    // Seconds of frame time rendered so far (the shaders' u_Time).
    double time() const { return _time; }
    // The camera matrices of the last picture.
    const CameraMatrices& lastCamera() const { return _camera; }

  private:
    struct DrawItem {
        int queue;
        const ShaderProgram* program;
        const Mesh* mesh;
        std::shared_ptr<Material> material;
        glm::mat4 model;
        // Opaque: to the far side of the bounding sphere; transparent: to the origin.
        float distance;
        int order;
    };
    // What a program was last given, so unchanged uniforms are not sent again.
    struct ProgramUpload {
        std::uint64_t frame = 0;
        std::weak_ptr<const Material> material;
        std::uint64_t version = 0;
    };
    struct Scroll {
        std::weak_ptr<Material> material;
        glm::vec2 offset{0.0f};
        bool seen = false;
    };

    const glm::mat4& WorldMatrix(const Transform& transform);
    void Collect(const Scene& scene);
    void AdvanceScrolls(float seconds);
    bool InView(const Mesh& mesh, const glm::mat4& model) const;
    // The sky material over the whole screen, on the far plane.
    void DrawSky(const ShaderProgram& program, const std::shared_ptr<const Material>& sky,
                 const Color& background);
    void DrawItemNow(const DrawItem& item);
    void PartSent(const std::string& part) const;
    void DrawParticles();
    void ApplyRenderState(const ShaderProgram& program, int queue);
    void SetFrameUniforms(const ShaderProgram& program);
    void SetMaterialUniforms(const ShaderProgram& program,
                             const std::shared_ptr<const Material>& material);
    Color FogColor(const Material* sky, const Color& background) const;

    ShaderLibrary _shaders;
    MeshLibrary _meshes;
    std::unique_ptr<TextureCache> _textures;
    ParticleRenderer _particles;
    std::vector<DrawItem> _items;
    std::unordered_map<const Transform*, glm::mat4> _worldMatrices;
    std::unordered_map<const Material*, Scroll> _scrolls;
    std::unordered_map<const ShaderProgram*, ProgramUpload> _uploads;
    std::uint64_t _frame = 0;
    // World-space planes of the view (xyz inward normal, w offset).
    glm::vec4 _frustum[6];
    std::set<std::string> _reported;
    CameraMatrices _camera;
    Color _fogColor;
    double _time = 0.0;
    Stats _stats;
    unsigned _emptyVertexArray = 0;
    // On a CPU rasteriser the opaque part of the picture (the tunnel, the sky) is sent off
    // before the rest: the rasteriser threads start on it while the rest is prepared, and a
    // whole picture of a busy scene queued at once slows llvmpipe with two threads down
    // many times over at 1080x1920. A flush would cost a tiling GPU a reload of the
    // picture, so it is done only there.
    bool _flushAfterBackground = false;
};

}  // namespace orbitune
