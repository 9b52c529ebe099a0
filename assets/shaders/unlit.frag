#version 300 es
// Flat colour ("Engine/Unlit"): _Color times _MainTex, no light, fogged.
// @optional _MainTex
precision highp float;
#include "common.glsl"

uniform vec4 _Color;  // = 1, 1, 1, 1
#if HAS__MainTex
uniform sampler2D _MainTex;
#endif

in vec3 v_WorldPos;
in vec2 v_Uv;
out vec4 o_Colour;

void main() {
#if HAS__MainTex
    vec4 colour = _Color * texture(_MainTex, v_Uv);
#else
    vec4 colour = _Color;
#endif
    o_Colour = Finish(ApplyFog(colour.rgb, v_WorldPos), colour.a);
}
