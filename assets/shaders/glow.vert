#version 300 es
// The glow's vertex stage: standard.vert's outputs plus the pulse, which depends on time
// alone and so need not be worked out for every pixel.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;

uniform mat4 u_Model;
uniform mat4 u_NormalMatrix;
uniform mat4 u_ViewProj;
uniform float u_Time;
uniform float _PulseSpeed;  // = 1.5

out vec3 v_WorldPos;
out vec3 v_Normal;
flat out float v_Pulse;

void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_WorldPos = world.xyz;
    v_Normal = mat3(u_NormalMatrix) * a_Normal;
    v_Pulse = 0.8 + 0.2 * sin(u_Time * _PulseSpeed * 6.2831853);
    gl_Position = u_ViewProj * world;
}
