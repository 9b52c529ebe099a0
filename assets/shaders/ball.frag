#version 300 es
// The ball ("Orbitune/Ball"): glossy, with a coloured rim glow. Skins pick a pattern in
// the ball's own frame (so it shows the ball rolling): _Pattern 0 plain, 1 stripes,
// 2 dots, 3 checks, 4 swirl; the pattern is drawn in _Color2 over _Color. _MainTex tints.
// @cull back
// @optional _MainTex
precision highp float;
#include "common.glsl"

uniform vec4 _Color;  // = 1, 1, 1, 1
uniform vec4 _Color2;  // = 1, 1, 1, 1
uniform float _Pattern;  // = 0
uniform float _PatternScale;  // = 1
uniform float _Glossiness;  // = 0.8
#if HAS__MainTex
uniform sampler2D _MainTex;
#endif

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec3 v_LocalPos;
out vec4 o_Colour;

float PatternMask(vec3 p) {
    float s = 6.0 * _PatternScale;
    int kind = int(_Pattern + 0.5);
    if (kind == 1) {
        return step(0.5, fract(p.y * s * 0.8));
    }
    if (kind == 2) {
        vec3 cell = fract(p * s) - 0.5;
        return 1.0 - smoothstep(0.18, 0.24, length(cell));
    }
    if (kind == 3) {
        vec3 c = floor(p * s * 0.7);
        return mod(c.x + c.y + c.z, 2.0);
    }
    if (kind == 4) {
        float a = atan(p.y, p.x) + p.z * 6.0;
        return step(0.5, fract(a / 6.2831853 * 4.0));
    }
    return 0.0;
}

void main() {
    vec3 base = mix(_Color.rgb, _Color2.rgb, PatternMask(v_LocalPos));
#if HAS__MainTex
    base *= texture(_MainTex, v_Uv).rgb;
#endif
    vec3 viewDir = normalize(v_WorldPos - u_CameraPos);
    vec3 n = normalize(v_Normal);
    vec3 colour = SoftLight(base, n, viewDir, 0.9);
    float spec = Specular(n, viewDir, 24.0 + 100.0 * _Glossiness);
    colour += vec3(spec * (0.35 + 0.65 * _Glossiness));
    // Sky-ish reflection from above.
    float top = clamp(n.y * 0.5 + 0.5, 0.0, 1.0);
    colour += vec3(0.08, 0.09, 0.12) * top * _Glossiness;
    o_Colour = Finish(ApplyFog(colour, v_WorldPos), _Color.a);
}
