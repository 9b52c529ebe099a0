#version 300 es
// A soft-lit surface ("Engine/Lit"): side pipes, decorations and anything without a
// shader of its own. _Color tints _MainTex; _Emission lets it glow by itself.
// @cull off
// @optional _MainTex
precision highp float;
#include "common.glsl"

uniform vec4 _Color;  // = 1, 1, 1, 1
#if HAS__MainTex
uniform sampler2D _MainTex;
#endif
uniform float _Emission;  // = 0
uniform float _Glossiness;  // = 0.4

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
out vec4 o_Colour;

void main() {
#if HAS__MainTex
    vec4 albedo = _Color * texture(_MainTex, v_Uv);
#else
    vec4 albedo = _Color;
#endif
    vec3 viewDir = normalize(v_WorldPos - u_CameraPos);
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    vec3 colour = SoftLight(albedo.rgb, n, viewDir, 0.5);
    colour += vec3(Specular(n, viewDir, 8.0 + 56.0 * _Glossiness) * _Glossiness * 0.6);
    colour += albedo.rgb * _Emission;
    o_Colour = Finish(ApplyFog(colour, v_WorldPos), albedo.a);
}
