#version 300 es
// @blend additive
// @vertex particle
precision highp float;
#include "common.glsl"

in vec4 v_Colour;
in vec2 v_Corner;
in vec3 v_WorldPos;
out vec4 o_Colour;

void main() {
    float r = length(v_Corner);
    if (r >= 1.0) {
        discard;
    }
    // A hot core in a soft halo.
    float halo = pow(1.0 - r, 1.6);
    float core = smoothstep(0.45, 0.0, r);
    vec3 colour = v_Colour.rgb * halo + vec3(core * 0.6);
    float fog = 1.0 - FogAmount(v_WorldPos);
    o_Colour = Finish(colour * fog, v_Colour.a * halo);
}
