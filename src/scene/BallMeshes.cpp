/*
 * Builds the ball models from MeshBuilder primitives and finds them by name. Small helpers place,
 * shape and paint the parts; most model functions start from a body mesh and append parts to it.
 * The shader can tell parts apart only by uv.y, so a part left unpainted counts as body. Names()
 * and Build() share one table, and Build() makes a fresh mesh at every call.
 */
#include "scene/BallMeshes.h"

#include "platform/MeshBuilder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <map>

namespace orbitune::BallMeshes {
namespace {

constexpr float WhitePart = 10.0f;
constexpr float DarkPart = 20.0f;
constexpr float AccentPart = 30.0f;

MeshData Painted(MeshData mesh, float part) {
    for (MeshData::Vertex& v : mesh.vertices) {
        // Only the fraction is kept, so the result stays from part up to part + 1, and painting
        // again replaces the old part: 0.25 painted white is 10.25, and painted dark after that it
        // is 20.25.
        v.uv.y = part + glm::fract(v.uv.y);
    }
    return mesh;
}

glm::mat4 Place(const glm::vec3& at, const glm::vec3& scale = glm::vec3(1.0f)) {
    return glm::scale(glm::translate(glm::mat4(1.0f), at), scale);
}

// A unit-radius sphere part: MeshBuilder's sphere has radius 0.5.
MeshData Ball(const glm::vec3& at, const glm::vec3& radii, int detail = 16) {
    // Hence the doubling: a radius of 0.36 gives a scale of 0.72, and 0.5 * 0.72 is 0.36 again.
    return MeshBuilder::Transformed(MeshBuilder::Sphere(detail * 2, detail),
                                    Place(at, radii * 2.0f));
}

// A cone standing on `base` and pointing along `direction`.
MeshData Spike(const glm::vec3& base, const glm::vec3& direction, float radius, float length,
               int segments = 12) {
    const glm::vec3 z = glm::normalize(direction);
    // Crossing with a vector nearly parallel to z would give almost zero, so steep directions take
    // the x axis as helper. For {0, 1, 0} that makes x = {0, 0, 1} and y = {1, 0, 0}.
    const glm::vec3 helper = std::abs(z.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 x = glm::normalize(glm::cross(helper, z));
    // z and x are perpendicular unit vectors, so y needs no normalising; the frame is
    // right-handed, which keeps the cone's winding.
    const glm::vec3 y = glm::cross(z, x);
    glm::mat4 frame(glm::vec4(x, 0.0f), glm::vec4(y, 0.0f), glm::vec4(z, 0.0f),
                    glm::vec4(base, 1.0f));
    return MeshBuilder::Transformed(MeshBuilder::Cone(radius, length, segments), frame);
}

// A pair of eyes on the face (-z): whites and pupils.
void AddEyes(MeshData& mesh, float spread, float height, float depth, float size) {
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec3 at(side * spread, height, -depth);
        mesh.Append(Painted(Ball(at, glm::vec3(size, size, size * 0.6f), 10), WhitePart));
        // With size 0.13 at depth 0.33 the white's front lies at z = -0.408 and the pupil's at
        // -0.4535, so the pupil stands out of the white.
        mesh.Append(Painted(
            Ball(at + glm::vec3(0.0f, 0.0f, -size * 0.45f), glm::vec3(size * 0.5f), 8), DarkPart));
    }
}

MeshData Classic() {
    return MeshBuilder::Sphere();
}

// A cut-glass orb: hard facets that catch the light one by one.
MeshData GlassOrb() {
    return MeshBuilder::FlatShaded(MeshBuilder::Icosphere(1));
}

MeshData RingedPlanet() {
    MeshData mesh = Ball(glm::vec3(0.0f), glm::vec3(0.36f));
    // The scale acts before the rotation, so the ring is flattened along its own axis, its tube to
    // about 0.016, and then tilted by 70 degrees.
    MeshData ring = MeshBuilder::Transformed(
        MeshBuilder::Torus(0.52f, 0.045f, 48, 8),
        glm::rotate(glm::mat4(1.0f), glm::radians(70.0f), glm::vec3(1, 0, 0)) *
            glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, 0.35f)));
    mesh.Append(Painted(std::move(ring), AccentPart));
    return mesh;
}

MeshData RoundedCube() {
    return MeshBuilder::RoundedBox(0.28f, 0.1f, 6);
}

MeshData StarShape() {
    return MeshBuilder::Star(5, 0.58f, 0.26f, 0.24f);
}

MeshData Owl() {
    MeshData mesh = Ball(glm::vec3(0.0f, -0.02f, 0.0f), glm::vec3(0.42f, 0.48f, 0.4f));
    AddEyes(mesh, 0.16f, 0.12f, 0.33f, 0.13f);
    mesh.Append(Painted(Spike({0.0f, -0.04f, -0.36f}, {0, -0.4f, -1}, 0.06f, 0.14f), AccentPart));
    for (float side : {-1.0f, 1.0f}) {
        // Ear tufts and folded wings.
        mesh.Append(Spike({side * 0.22f, 0.36f, -0.04f}, {side * 0.45f, 1, 0}, 0.09f, 0.22f));
        mesh.Append(Ball({side * 0.4f, -0.08f, 0.04f}, {0.1f, 0.3f, 0.24f}, 10));
    }
    return mesh;
}

MeshData Fox() {
    MeshData mesh = Ball(glm::vec3(0.0f), glm::vec3(0.42f, 0.38f, 0.4f));
    // Snout with a dark nose, white cheeks.
    mesh.Append(
        Painted(Spike({0.0f, -0.08f, -0.28f}, {0, -0.15f, -1}, 0.17f, 0.3f, 16), WhitePart));
    // The snout's tip comes to about y = -0.12, z = -0.58, inside this ball.
    mesh.Append(Painted(Ball({0.0f, -0.12f, -0.56f}, glm::vec3(0.05f), 8), DarkPart));
    for (float side : {-1.0f, 1.0f}) {
        mesh.Append(Spike({side * 0.22f, 0.28f, 0.0f}, {side * 0.35f, 1, 0}, 0.14f, 0.34f, 4));
        mesh.Append(
            Painted(Spike({side * 0.22f, 0.3f, -0.05f}, {side * 0.35f, 1, -0.1f}, 0.08f, 0.24f, 4),
                    DarkPart));
        mesh.Append(Painted(Ball({side * 0.15f, 0.07f, -0.36f}, glm::vec3(0.045f), 8), DarkPart));
    }
    return mesh;
}

MeshData Robot() {
    MeshData mesh = MeshBuilder::RoundedBox(0.3f, 0.08f, 4);
    // Visor eyes, a mouth grille, ear bolts and an antenna with a glowing tip.
    for (float side : {-1.0f, 1.0f}) {
        mesh.Append(Painted(
            MeshBuilder::Transformed(MeshBuilder::RoundedBox(0.05f, 0.03f, 2),
                                     Place({side * 0.15f, 0.08f, -0.38f}, {1.3f, 1.0f, 0.6f})),
            WhitePart));
        // The cone points along z; turning it by side * 90 degrees about y points it outward along
        // x, and the move comes after the turn.
        mesh.Append(Painted(
            MeshBuilder::Transformed(
                MeshBuilder::Cone(0.09f, 0.1f, 12),
                glm::translate(glm::mat4(1.0f), {side * 0.38f, 0.0f, 0.0f}) *
                    glm::rotate(glm::mat4(1.0f), glm::radians(side * 90.0f), glm::vec3(0, 1, 0))),
            DarkPart));
    }
    mesh.Append(Painted(MeshBuilder::Transformed(MeshBuilder::RoundedBox(0.05f, 0.02f, 2),
                                                 Place({0.0f, -0.16f, -0.38f}, {3.0f, 0.6f, 0.5f})),
                        DarkPart));
    mesh.Append(Spike({0.0f, 0.36f, 0.0f}, {0, 1, 0}, 0.03f, 0.2f, 8));
    mesh.Append(Painted(Ball({0.0f, 0.58f, 0.0f}, glm::vec3(0.07f), 8), AccentPart));
    return mesh;
}

const std::map<std::string, std::function<MeshData()>, std::less<>>& Builders() {
    // The transparent std::less<> lets Build look up a string_view without making a string.
    static const std::map<std::string, std::function<MeshData()>, std::less<>> builders = {
        {"sphere", Classic},
        {"glass_orb", GlassOrb},
        {"sphere_ringed", RingedPlanet},
        {"cube_rounded", RoundedCube},
        {"star", StarShape},
        {"owl", Owl},
        {"fox", Fox},
        {"robot", Robot},
    };
    return builders;
}

}  // namespace

const std::vector<std::string>& Names() {
    // Made at the first call and kept for the whole run, so the reference stays valid. The map's
    // order makes the list alphabetical.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& [name, build] : Builders()) {
            list.push_back(name);
        }
        return list;
    }();
    return names;
}

MeshData Build(std::string_view name) {
    auto it = Builders().find(name);
    return it == Builders().end() ? MeshData{} : it->second();
}

}  // namespace orbitune::BallMeshes
