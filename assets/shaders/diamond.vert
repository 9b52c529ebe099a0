#version 300 es
// The diamond's vertex stage: standard.vert's outputs plus each facet's own shade and
// twinkle. The gem's facets are flat (their three vertices share a normal), so what
// depends on the facet alone is worked out here rather than for every pixel.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;

uniform mat4 u_Model;
uniform mat4 u_NormalMatrix;
uniform mat4 u_ViewProj;
uniform float u_Time;

out vec3 v_WorldPos;
out vec3 v_Normal;
// The facet's brightness (0..1) and its twinkle (0..1).
out vec2 v_Facet;

void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_WorldPos = world.xyz;
    v_Normal = mat3(u_NormalMatrix) * a_Normal;
    vec3 n = normalize(v_Normal);
    float facet = fract(sin(dot(floor(n * 4.0), vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    float twinkle = 0.5 + 0.5 * sin(u_Time * 6.0 + facet * 20.0);
    v_Facet = vec2(facet, twinkle);
    gl_Position = u_ViewProj * world;
}
