#pragma once

#include "platform/MeshData.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <vector>

namespace orbitune {

// The built-in shapes, made in code. Axes as the scene uses them: +z points away from the
// camera down the pipe, +y up; triangles wind counter-clockwise seen from the side their
// normals face. Angles around z run from +x toward +y.
namespace MeshBuilder {

// Open tube of radius 1 from z = 0 to z = 1, seen from inside (normals point at the axis),
// `segments` facets around and `rows` bands along. uv = (angle / 360, z). Seen from inside
// a tube has no outline, and its shading is per pixel from interpolated normals, so
// 10-degree facets look round; every facet edge costs a software rasteriser a line of
// half-covered pixel blocks.
MeshData Tube(int segments, int rows);

// Thick annulus: a flat band around the z axis between innerRadius and 1, halfDepth thick
// in z, with walls. Its face toward the camera (-z) carries uv = (angle / 360, 0..1 from
// inner to outer radius); the back face, 2 + that; the walls, uv.y = 4 (outer) and 5
// (inner). `sectors` of equal angle, each split into `subdivisions` so the band stays round.
MeshData Annulus(int sectors, int subdivisions, float innerRadius, float halfDepth);

// One flat sector of an annulus facing -z: from angle 0 to sweepDegrees, between
// innerRadius and 1, in `segments` steps. uv = (fraction of the sweep, 0 inner .. 1 outer).
MeshData AnnulusSector(float sweepDegrees, float innerRadius, int segments);

// Sphere of radius 0.5 about the origin; uv = (longitude / 360, latitude 0..1 from the
// bottom).
MeshData Sphere(int longitudes = 40, int latitudes = 24);

// Unit square in the x-y plane (-0.5..0.5) facing -z (the camera).
MeshData Quad();

// Unit cube about the origin.
MeshData Cube();

// A solid turned about the z axis with `facets` flat sides: `profile` lists (radius, z)
// from one end to the other, and a point of radius 0 closes the solid there. Every
// triangle faces away from the origin, so the solid must be convex around it.
MeshData FacetedLathe(const std::vector<glm::vec2>& profile, int facets);

// Torus around the z axis: tube of radius minorRadius on a circle of radius majorRadius.
MeshData Torus(float majorRadius = 0.5f, float minorRadius = 0.1f, int segments = 48,
               int sides = 12);

// A sphere of radius 0.5 made by splitting an icosahedron's faces `subdivisions` times;
// smooth normals. uv = the longitude and latitude fractions.
MeshData Icosphere(int subdivisions = 2);

// A box about the origin whose edges and corners are rounded: flat faces reach
// `halfExtent` from the centre, the rounding adds `cornerRadius` beyond that. `steps`
// quads across each face.
MeshData RoundedBox(float halfExtent, float cornerRadius, int steps = 8);

// A cone with its base circle of `radius` at z = 0 (closed) and its apex at z = height.
MeshData Cone(float radius, float height, int segments = 16);

// A star of `points` points in the x-y plane: tips at outerRadius, notches at
// innerRadius, pointed toward -z and +z by halfDepth at its centre; flat facets.
MeshData Star(int points, float outerRadius, float innerRadius, float halfDepth);

// The mesh with its positions moved by `transform` and normals turned along.
MeshData Transformed(MeshData mesh, const glm::mat4& transform);
// Every triangle with its own vertices and the facet's normal: hard edges.
MeshData FlatShaded(const MeshData& mesh);
// Normals reversed and triangles wound the other way: the inside becomes the outside.
MeshData Inverted(MeshData mesh);

}  // namespace MeshBuilder

}  // namespace orbitune
