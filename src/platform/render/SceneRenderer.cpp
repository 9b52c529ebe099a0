/*
 * Turns a scene into GL draw calls for one picture, in the framebuffer the caller has bound.
 * Render resets the per-picture state, clears, gathers the visible mesh draws into one sorted
 * list, moves scrolls and particles on, and then walks that list once, slipping the sky and the
 * particles in where the queues call for them. Mesh draws go through DrawItemNow, which DrawModel
 * shares by lending it a temporary camera. The frame counter and the per-program upload records
 * decide which uniforms are sent again, so a change of camera or frame data within a picture must
 * also reset those records.
 */
#include "platform/render/SceneRenderer.h"

#include "platform/render/Multisampling.h"

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshRegistry.h"
#include "platform/ParticleSystem.h"
#include "platform/RenderSettings.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/ShaderRegistry.h"
#include "platform/Texture.h"
#include "platform/Transform.h"
#include "platform/ui/UiModel.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace orbitune {

namespace {

// Shared by three decisions that have to agree: blending for shaders that leave it open, the sort
// direction, and which distance is measured. Queue 2499 counts as opaque, 2500 as transparent.
constexpr int kTransparentFrom = 2500;
constexpr int kParticleQueue = Material::kTransparentQueue;
constexpr const char* kParticleShader = ShaderRegistry::kParticleShader;

glm::vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// A blend mode stated by the shader wins over the queue; only Auto looks at the number. An Opaque
// shader in queue 3000 is therefore drawn without blending, though Collect still sorts it far to
// near.
bool IsTransparent(const ShaderProgram& program, int queue) {
    using Blend = ShaderRenderState::Blend;
    switch (program.renderState.blend) {
        case Blend::Opaque:
            return false;
        case Blend::Alpha:
        case Blend::Additive:
            return true;
        case Blend::Auto:
            break;
    }
    return queue >= kTransparentFrom;
}

// A negative depthWrite means the shader leaves the choice open, and depth is then written exactly
// when the draw does not blend. Otherwise 1 writes and other values do not.
bool WritesDepth(const ShaderProgram& program, int queue) {
    const ShaderRenderState& state = program.renderState;
    return state.depthWrite >= 0 ? state.depthWrite == 1 : !IsTransparent(program, queue);
}

// Its pixels cover what was there and write depth, so the sky may come after it.
bool IsOpaqueWithDepth(const ShaderProgram& program, int queue) {
    // All three tests are needed: an Additive shader in queue 2000 passes the queue test but
    // covers nothing, so the sky has to be there before it.
    return queue < kTransparentFrom && !IsTransparent(program, queue) &&
           WritesDepth(program, queue);
}

// The six planes of a view-projection matrix, normalised, pointing inward.
void FrustumPlanes(const glm::mat4& m, glm::vec4 (&planes)[6]) {
    // glm indexes by column first, so the rows are gathered by hand. A point is inside when -w <=
    // x <= w in clip space, which gives row3 + row0 >= 0 and row3 - row0 >= 0, and likewise for y
    // and z.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = row3 + row0;
    planes[1] = row3 - row0;
    planes[2] = row3 + row1;
    planes[3] = row3 - row1;
    planes[4] = row3 + row2;
    planes[5] = row3 - row2;
    for (glm::vec4& plane : planes) {
        // With a normal of length one, the plane's dot product is a distance in world units, which
        // InView compares with a radius. A plane without a normal is left as it is rather than
        // divided by zero.
        const float length = glm::length(glm::vec3(plane));
        if (length > 0.0f) {
            plane /= length;
        }
    }
}

// Every attachment at once, stencil included though nothing draws with it: clearing depth
// alone on a depth-and-stencil target makes a software rasteriser keep the stencil bits
// pixel by pixel, and a tiling GPU must then load the old contents. A sky drawn over the
// colour afterwards costs nothing more for it.
void ClearWholeTarget() {
    // glClear obeys the depth and colour masks and the scissor test, so the caller must have
    // opened those first; only the stencil mask is set here.
    glClearDepthf(1.0f);
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

float LargestScale(const glm::mat4& model) {
    // The first three columns are the model's axes, and their lengths are its scales. Scales of 1,
    // 2 and 3 give 3, so a bounding radius multiplied by this still encloses an unevenly scaled
    // mesh.
    return std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                               glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                               glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
}

}  // namespace

SceneRenderer::SceneRenderer(std::string shaderDir)
    : _shaders(std::move(shaderDir)), _textures(std::make_unique<TextureCache>()) {
    // Has no attributes enabled; DrawSky binds it because its triangle reads no vertex buffers.
    glGenVertexArrays(1, &_emptyVertexArray);
    _flushAfterBackground = Multisampling::CurrentIsSoftware();
}

SceneRenderer::~SceneRenderer() {
    glDeleteVertexArrays(1, &_emptyVertexArray);
}

void SceneRenderer::Render(const Scene& scene, int width, int height, float frameSeconds) {
    const Camera* camera = Camera::main(scene);
    if (!camera) {
        for (Camera* candidate : scene.FindObjectsOfType<Camera>()) {
            if (candidate->isActiveAndEnabled()) {
                camera = candidate;
                break;
            }
        }
    }
    // insert reports true only the first time, so the warning appears once per SceneRenderer
    // instead of once per picture.
    if (!camera && _reported.insert("no camera").second) {
        Log::Warning("The scene has no active camera; the picture stays black");
    }
    Render(scene, camera, width, height, frameSeconds);
}

void SceneRenderer::Render(const Scene& scene, const Camera* camera, int width, int height,
                           float frameSeconds) {
    // A negative step would run the clock and the scrolls backwards, so it counts as no time at
    // all.
    frameSeconds = std::max(0.0f, frameSeconds);
    _time += frameSeconds;
    _stats = Stats{};
    // Keyed by address and holding this picture's poses: transforms may move or go away before the
    // next one.
    _worldMatrices.clear();
    // Counts from 1 in the first picture, so a ProgramUpload whose frame is 0 is out of date from
    // then on. DrawModel uses that 0 to force an upload.
    ++_frame;

    if (shake != glm::ivec2(0)) {
        // The pushed view leaves a strip uncovered: black, not the last frame.
        glViewport(0, 0, std::max(1, width), std::max(1, height));
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(shake.x, shake.y, std::max(1, width), std::max(1, height));
    glDisable(GL_DITHER);
    // DrawModel leaves the scissor test on and a blended draw can leave depth writes off. Either
    // would restrict ClearWholeTarget, so both are reset before it.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // By now the clock has advanced, but scrolls and particles stand still for this picture, and
    // lastCamera() keeps its earlier matrices.
    if (!camera) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        ClearWholeTarget();
        return;
    }

    _shaders.UseRegistry(scene.engine().Get<ShaderRegistry>());
    _camera = CameraMatrices::For(*camera, static_cast<float>(width) / static_cast<float>(height));
    // Has to be ready before Collect, which culls against these planes.
    FrustumPlanes(_camera.viewProjection, _frustum);
    const Color background = camera->backgroundColor;
    const RenderSettings* settings = scene.engine().Get<RenderSettings>();
    std::shared_ptr<const Material> sky =
        camera->clearFlags == CameraClearFlags::Skybox && settings ? settings->skybox : nullptr;
    // Reads the material rather than its program, so a sky whose shader cannot be used still gives
    // the fog its colour.
    _fogColor = FogColor(sky.get(), background);
    // A sky whose shader is broken (drawn with the stand-in) shows the background colour.
    const ShaderProgram* skyProgram = sky ? _shaders.Get(*sky) : nullptr;
    if (skyProgram && skyProgram->name() != sky->shaderName()) {
        skyProgram = nullptr;
    }

    glClearColor(background.r, background.g, background.b, background.a);
    ClearWholeTarget();
    PartSent("clear");

    // Collect comes first because AdvanceScrolls finds its materials in _items; the offsets must
    // then be settled before the first draw sends them.
    Collect(scene);
    AdvanceScrolls(frameSeconds);
    _particles.Simulate(scene, frameSeconds);

    bool backgroundDone = false;
    // Runs exactly once per picture, from inside the loop or after it, and even without a sky,
    // since the flush belongs to it too.
    auto finishBackground = [&] {
        if (skyProgram) {
            DrawSky(*skyProgram, sky, background);
        }
        if (_flushAfterBackground) {
            glFlush();
        }
        backgroundDone = true;
    };
    bool particlesDrawn = false;
    // With queues 2000, 2500, 3000 and 3001 and automatic blending, the sky comes just before the
    // 2500 item and the particles between 3000 and 3001. Both checks rely on the list being sorted
    // by queue.
    for (const DrawItem& item : _items) {
        if (!backgroundDone && !IsOpaqueWithDepth(*item.program, item.queue)) {
            finishBackground();
        }
        if (!particlesDrawn && item.queue > kParticleQueue) {
            DrawParticles();
            particlesDrawn = true;
        }
        DrawItemNow(item);
    }
    // Reached when nothing in the list needed the sky beneath it, an empty list included. The sky
    // still has to precede the particles, which blend over it.
    if (!backgroundDone) {
        finishBackground();
    }
    if (!particlesDrawn) {
        DrawParticles();
    }
    _stats.particles = _particles.liveParticles();
    // Lets go of the shared materials and of the raw mesh and program pointers, which are meant
    // for this picture only.
    _items.clear();

    // The last draw may have left blending on or depth writes off; with the depth mask closed, a
    // later depth clear would do nothing.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    _textures->Sweep();
}

// Walks up the parents and caches each result, so siblings share their parent's work. The returned
// reference survives later insertions, as unordered_map does not move its elements, but not the
// clear at the start of the next picture.
const glm::mat4& SceneRenderer::WorldMatrix(const Transform& transform) {
    if (auto it = _worldMatrices.find(&transform); it != _worldMatrices.end()) {
        return it->second;
    }
    // Applied from right to left: scale, then rotation, then translation, all within the parent's
    // space.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), transform.localPosition()) *
                      glm::mat4_cast(transform.localRotation()) *
                      glm::scale(glm::mat4(1.0f), transform.localScale());
    glm::mat4 world = transform.parent() ? WorldMatrix(*transform.parent()) * local : local;
    return _worldMatrices.emplace(&transform, world).first->second;
}

void SceneRenderer::Collect(const Scene& scene) {
    _items.clear();
    // Numbers the items as they are found, because std::sort does not keep equal elements in order
    // by itself.
    int order = 0;
    const MeshRegistry* meshes = scene.engine().Get<MeshRegistry>();
    for (Renderer* renderer : scene.FindObjectsOfType<Renderer>()) {
        if (!renderer->isActiveAndEnabled()) {
            continue;
        }
        const GameObject& object = renderer->gameObject();
        if (object.GetComponent<ParticleSystem>()) {
            continue;  // its material is the particles' look
        }
        if (object.GetComponent<UiModel>()) {
            continue;  // drawn by the interface, in its rectangle
        }
        if (renderer->mesh.empty()) {
            // Keyed by object name, so several objects of the same name are reported once between
            // them.
            if (_reported.insert("mesh:" + object.name).second) {
                Log::Warning("Renderer on " + object.name + " names no mesh; not drawn");
            }
            continue;
        }
        const Mesh* mesh = _meshes.Find(meshes, renderer->mesh);
        if (!mesh) {
            continue;
        }
        const glm::mat4& model = WorldMatrix(object.transform());
        if (!InView(*mesh, model)) {
            continue;
        }
        // The opaque measure puts enclosing meshes last: with the camera at the centre of a tunnel
        // of radius 50 the tunnel counts as 50, while a ball of radius 1 at distance 10 counts as
        // 11 and is drawn first.
        const float toOrigin = glm::distance(glm::vec3(model[3]), _camera.position);
        const glm::vec3 centre(model * glm::vec4(mesh->boundsCentre(), 1.0f));
        const float toFarSide =
            glm::distance(centre, _camera.position) + mesh->boundsRadius() * LargestScale(model);
        // Each slot becomes an item of its own that draws the whole mesh, so a second material is
        // another layer over the first, with its own queue.
        for (int slot = 0; slot < renderer->materialCount(); ++slot) {
            std::shared_ptr<Material> material = renderer->drawnMaterialAt(slot);
            if (!material) {
                continue;
            }
            const ShaderProgram* program = _shaders.Get(*material);
            if (!program) {
                continue;
            }
            const int queue = material->renderQueue();
            const float distance = queue >= kTransparentFrom ? toOrigin : toFarSide;
            _items.push_back(
                DrawItem{queue, program, mesh, std::move(material), model, distance, order++});
        }
    }
    std::sort(_items.begin(), _items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) {
            return a.queue < b.queue;
        }
        if (a.distance != b.distance) {
            return a.queue >= kTransparentFrom ? a.distance > b.distance : a.distance < b.distance;
        }
        // Puts equally distant draws of one program next to each other. The comparison is by
        // address, so collection order decides only between items that share a program.
        if (a.program != b.program) {
            return a.program < b.program;
        }
        return a.order < b.order;
    });
}

bool SceneRenderer::InView(const Mesh& mesh, const glm::mat4& model) const {
    const glm::vec3 centre(model * glm::vec4(mesh.boundsCentre(), 1.0f));
    const float radius = mesh.boundsRadius() * LargestScale(model);
    for (const glm::vec4& plane : _frustum) {
        // Culls only when the whole sphere is behind one plane: with radius 2, a centre 1.5
        // outside stays and one 2.5 outside goes. A sphere near a corner may be kept although it
        // is not visible, which costs a draw but loses nothing.
        if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) {
            return false;
        }
    }
    return true;
}

// Marks the entries used by this picture's items and drops the rest. A material that has no item
// in a picture, for instance because its objects were culled, therefore starts again from offset 0
// when it returns.
void SceneRenderer::AdvanceScrolls(float seconds) {
    for (auto& [key, scroll] : _scrolls) {
        scroll.seen = false;
    }
    for (const DrawItem& item : _items) {
        if (!item.material->HasVector("_ScrollSpeed")) {
            continue;
        }
        Scroll& scroll = _scrolls[item.material.get()];
        // Several items can share a material; without this check its pattern would move once per
        // item instead of once per picture.
        if (scroll.seen) {
            continue;
        }
        // The key is an address, which a new material can take over from a destroyed one. The weak
        // pointer tells them apart, so the newcomer does not inherit an offset; a freshly made
        // entry is filled in here as well.
        if (scroll.material.lock() != item.material) {
            scroll = Scroll{item.material, glm::vec2(0.0f), false};
        }
        scroll.seen = true;
        // For example, offset 0.9 with speed 0.5 over 0.4 seconds gives 1.1, kept as 0.1. Negative
        // speeds wrap into the same range: -0.1 becomes 0.9.
        const glm::vec2 speed(item.material->GetVector("_ScrollSpeed"));
        // Patterns repeat at whole texture units, so wrapping keeps the offset precise.
        scroll.offset = glm::fract(scroll.offset + speed * seconds);
    }
    std::erase_if(_scrolls, [](const auto& entry) { return !entry.second.seen; });
}

Color SceneRenderer::FogColor(const Material* sky, const Color& background) const {
    // The first source that exists wins: the style's own colour, the sky's horizon, the sky's
    // bottom, then the camera's background.
    if (style.fogColor) {
        return *style.fogColor;
    }
    if (sky) {
        if (sky->HasColor("_HorizonColor")) {
            return sky->GetColor("_HorizonColor");
        }
        if (sky->HasColor("_BottomColor")) {
            return sky->GetColor("_BottomColor");
        }
    }
    return background;
}

void SceneRenderer::SetFrameUniforms(const ShaderProgram& program) {
    // Uniforms stay with their program: once a frame is enough.
    ProgramUpload& upload = _uploads[&program];
    if (upload.frame == _frame) {
        return;
    }
    upload.frame = _frame;
    program.Set("u_ViewProj", _camera.viewProjection);
    program.Set("u_View", _camera.view);
    program.Set("u_Proj", _camera.projection);
    program.Set("u_CameraPos", _camera.position);
    // A float loses fine steps as it grows, so the time sent wraps each hour: 3601.5 arrives as
    // 1.5. A shader motion whose period does not divide 3600 seconds jumps at that point.
    program.Set("u_Time", static_cast<float>(std::fmod(_time, 3600.0)));
    program.Set("u_FogColor", glm::vec3(_fogColor.r, _fogColor.g, _fogColor.b));
    program.Set("u_FogRange", glm::vec2(style.fogStart, style.fogEnd));
    program.Set("u_LightDir", glm::normalize(style.lightDirection));
    program.Set("u_Brightness", style.brightness);
}

// The program must already be in use, because the glUniform calls write to the current one. Each
// property takes the material's value, else the program's default, else zero.
void SceneRenderer::SetMaterialUniforms(const ShaderProgram& program,
                                        const std::shared_ptr<const Material>& shared) {
    const Material& material = *shared;
    ProgramUpload& upload = _uploads[&program];
    // Neither pointer ordering before the other means both share one control block. That holds up
    // where an address would not, since the stored weak pointer keeps the block from being reused
    // after the material dies.
    const bool sameMaterial = !upload.material.owner_before(shared) &&
                              !shared.owner_before(upload.material) &&
                              upload.version == material.version();
    upload.material = shared;
    upload.version = material.version();
    for (const auto& [name, uniform] : program.propertyUniforms()) {
        // Texture units are shared by all programs, so textures are bound every time.
        if (sameMaterial && uniform.type != GL_SAMPLER_2D) {
            continue;
        }
        glm::vec4 value(0.0f);
        // The default has to be sent too: the uniform still holds what the previous material put
        // there.
        if (auto d = program.defaults.find(name); d != program.defaults.end()) {
            value = d->second.value;
        }
        switch (uniform.type) {
            case GL_FLOAT:
            case GL_INT:
            case GL_BOOL:
                if (material.HasFloat(name)) {
                    value.x = material.GetFloat(name);
                }
                if (uniform.type == GL_FLOAT) {
                    glUniform1f(uniform.location, value.x);
                } else {
                    // Rounded, not cut off, so a stored 2.9999 reaches the shader as 3.
                    glUniform1i(uniform.location, static_cast<int>(std::lround(value.x)));
                }
                break;
            case GL_FLOAT_VEC2:
            case GL_FLOAT_VEC3:
            case GL_FLOAT_VEC4:
                // A colour wins over a vector of the same name and replaces all four components of
                // the default.
                if (material.HasColor(name)) {
                    value = ToVec4(material.GetColor(name));
                } else if (material.HasVector(name)) {
                    value = material.GetVector(name);
                }
                if (uniform.type == GL_FLOAT_VEC2) {
                    glUniform2f(uniform.location, value.x, value.y);
                } else if (uniform.type == GL_FLOAT_VEC3) {
                    glUniform3f(uniform.location, value.x, value.y, value.z);
                } else {
                    glUniform4fv(uniform.location, 1, glm::value_ptr(value));
                }
                break;
            case GL_SAMPLER_2D:
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(uniform.textureUnit));
                glBindTexture(GL_TEXTURE_2D, _textures->Get(material.GetTexture(name)));
                // Lets a shader skip the fetch of a texture the material does not set.
                program.Set("u_Has" + name, material.GetTexture(name) ? 1.0f : 0.0f);
                break;
            default:
                break;
        }
    }
    // Leaves unit 0 active, so a later bind that chooses no unit does not replace a texture on the
    // last one used here.
    glActiveTexture(GL_TEXTURE0);
    glm::vec2 scroll(0.0f);
    // Sent with every draw, even for an unchanged material, because offsets move without a new
    // material version. Materials that do not scroll send zero, which removes the previous one's
    // offset.
    if (auto it = _scrolls.find(&material); it != _scrolls.end()) {
        scroll = it->second.offset;
    }
    program.Set("u_ScrollOffset", scroll);
}

void SceneRenderer::ApplyRenderState(const ShaderProgram& program, int queue) {
    const ShaderRenderState& state = program.renderState;
    if (IsTransparent(program, queue)) {
        glEnable(GL_BLEND);
        if (state.blend == ShaderRenderState::Blend::Additive) {
            // Adds light and leaves the target's alpha alone: 0.8 at alpha 0.5 over 0.3 gives 0.7.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        } else {
            // The separate alpha factors let coverage build up: alpha 0.5 over 0.5 gives 0.5 + 0.5
            // * 0.5 = 0.75. Using the source alpha as a factor there too would give only 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        }
    } else {
        glDisable(GL_BLEND);
    }
    glDepthMask(WritesDepth(program, queue) ? GL_TRUE : GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    // Equality has to pass, or a mesh's second material slot would fail against the depth its
    // first slot wrote.
    glDepthFunc(GL_LEQUAL);
    if (state.cullBack) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The view mirrors z, so faces that wind counter-clockwise in the scene's axes
        // arrive clockwise.
        glFrontFace(GL_CW);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

// Borrows _camera for the length of the call, so the shared draw path sees this view instead of
// the scene's. Style, fog colour and time stay those of the last picture.
void SceneRenderer::DrawModel(const Renderer& renderer, const glm::quat& rotation,
                              glm::ivec4 pixels, float fill) {
    const MeshRegistry* meshes = renderer.gameObject().scene().engine().Get<MeshRegistry>();
    const Mesh* mesh = renderer.mesh.empty() ? nullptr : _meshes.Find(meshes, renderer.mesh);
    if (!mesh || pixels.z <= 0 || pixels.w <= 0) {
        return;
    }
    // The viewport does not limit glClear, but the scissor does, so it is set before the clear;
    // the depth mask has to be open for the clear to take effect.
    glViewport(pixels.x, pixels.y, pixels.z, pixels.w);
    glEnable(GL_SCISSOR_TEST);
    glScissor(pixels.x, pixels.y, pixels.z, pixels.w);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    // A camera on -z looking down +z at the origin, where the mesh's centre is put, from
    // where a unit sphere just fills the smaller side.
    constexpr float FieldOfView = glm::radians(30.0f);
    const float aspect = static_cast<float>(pixels.z) / static_cast<float>(pixels.w);
    // Half the view's extent at distance 1, along the smaller side: a rectangle narrower than it
    // is high has its width reduced by the aspect.
    const float halfSide = std::tan(FieldOfView * 0.5f) * std::min(1.0f, aspect);
    // The sphere touches the edge of the view where sin(angle) = 1 / distance, here written in
    // terms of the tangent. For a square, halfSide is about 0.268 and the distance about 3.86;
    // placing it at 1 / tan, about 3.73, would cut the sphere's outline.
    const float distance = std::sqrt(1.0f + 1.0f / (halfSide * halfSide));
    const CameraMatrices sceneCamera = _camera;
    _camera = CameraMatrices{};
    _camera.position = {0.0f, 0.0f, -distance};
    // Moves the camera to the origin, then mirrors z because GL looks down -z: the mesh's centre
    // goes from z = 0 to +distance and then to -distance.
    _camera.view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) *
                   glm::translate(glm::mat4(1.0f), -_camera.position);
    _camera.projection = glm::perspective(FieldOfView, aspect, 0.05f, distance * 4.0f);
    _camera.viewProjection = _camera.projection * _camera.view;

    // Keeps the division below finite for a mesh whose bounds have no size.
    const float radius = std::max(mesh->boundsRadius(), 1e-4f);
    // Read from right to left: the bounds' centre goes to the origin, the sphere is scaled to
    // radius `fill`, then turned. A radius of 4 with fill 0.8 gives a scale of 0.2. Centring first
    // keeps the rotation from swinging the mesh out of view.
    const glm::mat4 model = glm::mat4_cast(rotation) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(std::max(fill, 0.01f) / radius)) *
                            glm::translate(glm::mat4(1.0f), -mesh->boundsCentre());
    for (int slot = 0; slot < renderer.materialCount(); ++slot) {
        std::shared_ptr<Material> material = renderer.drawnMaterialAt(slot);
        const ShaderProgram* program = material ? _shaders.Get(*material) : nullptr;
        if (!program) {
            continue;
        }
        // This camera's uniforms now, and the scene's again at the next picture.
        _uploads[program].frame = 0;
        // Slots are drawn in their own order without culling or sorting, so the distance and order
        // given here play no part.
        DrawItemNow(DrawItem{material->renderQueue(), program, mesh, material, model, 0.0f, 0});
        _uploads[program].frame = 0;
    }
    // Gives lastCamera() the scene's matrices back.
    _camera = sceneCamera;
}

// Use comes first, as the uniforms that follow go to the current program.
void SceneRenderer::DrawItemNow(const DrawItem& item) {
    item.program->Use();
    ApplyRenderState(*item.program, item.queue);
    SetFrameUniforms(*item.program);
    SetMaterialUniforms(*item.program, item.material);
    item.program->Set("u_Model", item.model);
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2 has
    // to shrink a normal's x to 0.5. It needs a model without a zero scale, which has no inverse.
    item.program->Set("u_NormalMatrix", glm::transpose(glm::inverse(item.model)));
    item.mesh->Draw();
    // DrawModel's draws are counted here too, and add to the last picture's figures until the next
    // Render resets them.
    ++_stats.drawCalls;
    PartSent(item.program->name());
}

void SceneRenderer::PartSent(const std::string& part) const {
    if (partSent) {
        partSent(part);
    }
}

void SceneRenderer::DrawSky(const ShaderProgram& program,
                            const std::shared_ptr<const Material>& sky, const Color& background) {
    program.Use();
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // On the far plane behind everything drawn so far: only uncovered pixels are shaded.
    glEnable(GL_DEPTH_TEST);
    // The cleared depth is 1.0, the same as the far plane, so a strict comparison would reject the
    // sky everywhere.
    glDepthFunc(GL_LEQUAL);
    // The sky leaves the depth buffer as the geometry made it, for the draws that still follow.
    glDepthMask(GL_FALSE);
    SetFrameUniforms(program);
    SetMaterialUniforms(program, sky);
    // Directions only: the sky is infinitely far.
    const glm::mat4 rotationOnly = glm::mat4(glm::mat3(_camera.view));
    program.Set("u_InvViewProj", glm::inverse(_camera.projection * rotationOnly));
    program.Set("u_Background", ToVec4(background));
    glBindVertexArray(_emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++_stats.drawCalls;
    PartSent("sky");
}

void SceneRenderer::DrawParticles() {
    if (_particles.liveParticles() == 0) {
        return;
    }
    const ShaderProgram* program = _shaders.Get(kParticleShader);
    if (!program) {
        return;
    }
    program->Use();
    // Additive blending gives the same sum in whatever order particles overlap, as long as it does
    // not saturate. The depth test still hides them behind solid geometry, while closed depth
    // writes stop them from hiding one another.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    SetFrameUniforms(*program);
    _particles.Draw(*program, _camera);
    ++_stats.drawCalls;
    PartSent("particles");
}

}  // namespace orbitune
