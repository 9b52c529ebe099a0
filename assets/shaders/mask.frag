#version 300 es
// The sliding mask ("Orbitune/Mask"): a translucent veil in _Color with a bright edge and
// a slow shimmer. Drawn in its material's queue (3001, after ordinary transparent
// geometry at 3000), so it lies over the rings it hides.
// @blend alpha
// @zwrite off
precision highp float;
#include "common.glsl"

uniform vec4 _Color;  // = 0.05, 0.05, 0.1, 0.85
uniform float _EdgeGlow;  // = 0.6

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
out vec4 o_Colour;

void main() {
    vec2 centred = abs(v_Uv - 0.5) * 2.0;
    float edge = smoothstep(0.82, 1.0, max(centred.x, centred.y));
    float shimmer = 0.5 + 0.5 * sin(v_Uv.y * 40.0 + u_Time * 3.0);
    vec3 colour = _Color.rgb + vec3(edge * _EdgeGlow) + _Color.rgb * shimmer * 0.15;
    float alpha = clamp(_Color.a + edge * 0.3, 0.0, 1.0);
    o_Colour = Finish(ApplyFog(colour, v_WorldPos), alpha);
}
