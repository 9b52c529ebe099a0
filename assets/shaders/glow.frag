#version 300 es
// Additive glow ("Orbitune/Glow") for decorations and light streaks: brightest where the
// surface faces the viewer edge-on, pulsing gently with _PulseSpeed.
// @blend additive
precision highp float;
#include "common.glsl"

uniform vec4 _Color;  // = 1, 1, 1, 1
uniform float _Intensity;  // = 1
uniform float _PulseSpeed;  // = 1.5

in vec3 v_WorldPos;
in vec3 v_Normal;
out vec4 o_Colour;

void main() {
    vec3 viewDir = normalize(v_WorldPos - u_CameraPos);
    vec3 n = normalize(v_Normal);
    float edge = 1.0 - abs(dot(n, viewDir));
    float pulse = 0.8 + 0.2 * sin(u_Time * _PulseSpeed * 6.2831853);
    float strength = (0.35 + 0.65 * pow(edge, 2.0)) * _Intensity * pulse;
    float fog = 1.0 - FogAmount(v_WorldPos);
    o_Colour = Finish(_Color.rgb * strength * fog, _Color.a * clamp(strength, 0.0, 1.0));
}
