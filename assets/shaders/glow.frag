#version 300 es
// Additive glow ("Orbitune/Glow") for decorations and light streaks: brightest where the
// surface faces the viewer edge-on, pulsing gently with _PulseSpeed (the pulse, the same
// for the whole object, is worked out per vertex in glow.vert).
// @blend additive
precision highp float;
#include "common.glsl"

uniform vec4 _Color;  // = 1, 1, 1, 1
uniform float _Intensity;  // = 1

in vec3 v_WorldPos;
in vec3 v_Normal;
flat in float v_Pulse;
out vec4 o_Colour;

void main() {
    vec3 viewDir = normalize(v_WorldPos - u_CameraPos);
    vec3 n = normalize(v_Normal);
    float edge = 1.0 - abs(dot(n, viewDir));
    float strength = (0.35 + 0.65 * edge * edge) * _Intensity * v_Pulse;
    float fog = 1.0 - FogAmount(v_WorldPos);
    o_Colour = Finish(_Color.rgb * strength * fog, _Color.a * clamp(strength, 0.0, 1.0));
}
