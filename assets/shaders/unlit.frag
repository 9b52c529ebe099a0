#version 300 es
// Flat colour ("Orbitune/Unlit"): _Color times _MainTex, no light, fogged.
precision highp float;
#include "common.glsl"

uniform vec4 _Color;  // = 1, 1, 1, 1
uniform sampler2D _MainTex;

in vec3 v_WorldPos;
in vec2 v_Uv;
out vec4 o_Colour;

void main() {
    vec4 colour = _Color * texture(_MainTex, v_Uv);
    o_Colour = Finish(ApplyFog(colour.rgb, v_WorldPos), colour.a);
}
