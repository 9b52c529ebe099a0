#version 300 es
// A diamond pick-up ("Orbitune/Diamond"): facets in _Color catching the light, with a
// sparkle that wanders over time. Each facet's shade and twinkle come from diamond.vert.
// @cull back
precision highp float;
#include "common.glsl"

uniform vec4 _Color;  // = 0.4, 0.9, 1, 1
uniform float _Sparkle;  // = 1

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Facet;
out vec4 o_Colour;

void main() {
    vec3 viewDir = normalize(v_WorldPos - u_CameraPos);
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    float facet = v_Facet.x;
    vec3 colour = _Color.rgb * (0.45 + 0.55 * facet);
    colour = SoftLight(colour, n, viewDir, 1.2);
    float spec = Specular(n, viewDir, 40.0);
    float twinkle2 = v_Facet.y * v_Facet.y;
    float twinkle4 = twinkle2 * twinkle2;
    colour += vec3(spec * 1.4 + twinkle4 * twinkle4 * 0.5 * _Sparkle * facet);
    colour += _Color.rgb * 0.25;
    o_Colour = Finish(ApplyFog(colour, v_WorldPos), _Color.a);
}
