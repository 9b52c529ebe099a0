#version 300 es
// Meshes of the scene: world position, normal, texture coordinates, and the object-space
// position (the ring reads its angles from it).
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;

uniform mat4 u_Model;
uniform mat4 u_NormalMatrix;
uniform mat4 u_ViewProj;

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_Uv;
out vec3 v_LocalPos;
// Distance along the object's own z axis from its origin, in world units.
out float v_Along;

void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_WorldPos = world.xyz;
    v_Normal = mat3(u_NormalMatrix) * a_Normal;
    v_Uv = a_Uv;
    v_LocalPos = a_Position;
    vec3 axis = u_Model[2].xyz;
    float axisLength = length(axis);
    v_Along = axisLength > 0.0 ? dot(world.xyz - u_Model[3].xyz, axis / axisLength) : 0.0;
    gl_Position = u_ViewProj * world;
}
