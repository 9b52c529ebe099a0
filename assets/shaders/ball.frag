#version 300 es
// The ball ("Orbitune/Ball"): glossy, with a coloured rim glow. Skins pick a pattern in
// the ball's own frame (so it shows the ball rolling): _Pattern 0 plain, 1 stripes,
// 2 dots, 3 checks, 4 swirl; the pattern is drawn in _Color2 over _Color. _MainTex tints.
// Character models mark their parts in uv.y: 10 and up eye whites, 20 and up dark
// details, 30 and up accents; the body (uv.y below 10) takes the colours above.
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

vec3 PartColour(vec3 body) {
    if (v_Uv.y < 9.5) {
        return body;
    }
    if (v_Uv.y < 19.5) {
        return vec3(0.97, 0.97, 0.95);
    }
    if (v_Uv.y < 29.5) {
        return body * 0.12 + vec3(0.03);
    }
    // Accents: the body colour turned warm and bright, so they read on every palette.
    return mix(body, vec3(1.0, 0.78, 0.25), 0.65);
}

void main() {
    vec3 base = PartColour(mix(_Color.rgb, _Color2.rgb, PatternMask(v_LocalPos)));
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
