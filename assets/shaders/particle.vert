#version 300 es
// Camera-facing particle quads built on the CPU.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Colour;
layout(location = 2) in vec2 a_Corner;

uniform mat4 u_ViewProj;

out vec4 v_Colour;
out vec2 v_Corner;
out vec3 v_WorldPos;

void main() {
    v_Colour = a_Colour;
    v_Corner = a_Corner;
    v_WorldPos = a_Position;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
