#version 300 es
// The tunnel ("Orbitune/Pipe"), seen from inside. _ColorA covers the pipe from its
// origin (local z = 0) up to _SplitPoint world units along its axis, _ColorB the rest,
// so raising _SplitPoint from 0 to 300 spreads _ColorA down a 300-unit pipe. The
// pattern (and _MainTex, if set) scrolls by the integrated _ScrollSpeed (texture units
// per second; uv.x runs round the pipe, uv.y along it).
//   _Pattern 0: _StripeCount spiral stripes; 1: _StripeCount rings along the pipe.
//   _StripeWidth: part of each period that glows; _Glow: how much it glows.
precision highp float;
#include "common.glsl"

uniform vec4 _ColorA;  // = 1, 1, 1, 1
uniform vec4 _ColorB;  // = 1, 1, 1, 1
uniform float _SplitPoint;  // = 300
uniform float _Pattern;  // = 0
uniform float _StripeCount;  // = 24
uniform float _StripeWidth;  // = 0.18
uniform float _Glow;  // = 0.35
uniform float _Tiling;  // = 1
uniform sampler2D _MainTex;
uniform float u_Has_MainTex;
uniform vec2 u_ScrollOffset;

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in float v_Along;
out vec4 o_Colour;

// 1 on a stripe `width` (part of the period) wide around each whole x, 0 between,
// smoothed over `aa`.
float Band(float d, float width, float aa) {
    float w = clamp(width, 0.001, 1.0);
    return 1.0 - smoothstep(w - aa, w + aa, d);
}

void main() {
    vec4 base = v_Along < _SplitPoint ? _ColorA : _ColorB;
    vec2 uv = vec2(v_Uv.x, v_Uv.y * _Tiling) + u_ScrollOffset;
    vec3 texel = u_Has_MainTex > 0.5 ? texture(_MainTex, uv).rgb : vec3(1.0);

    // Spiral stripes wind six times down the pipe; rings sit across it.
    float x = _Pattern < 0.5 ? uv.x * _StripeCount + uv.y * _StripeCount * 6.0
                             : uv.y * _StripeCount;
    float f = fract(x);
    float d = min(f, 1.0 - f) * 2.0;  // 0 on a stripe's centre line
    float aa = fwidth(x) * 2.0 + 0.002;
    float core = Band(d, _StripeWidth * 0.35, aa);
    float halo = Band(d, _StripeWidth, aa);

    vec3 viewDir = normalize(v_WorldPos - u_CameraPos);
    vec3 n = normalize(v_Normal);
    // Light from the camera down the tube: walls facing the viewer are brightest.
    float facing = clamp(dot(n, -viewDir), 0.0, 1.0);
    vec3 wall = base.rgb * texel * (0.2 + 0.4 * facing);
    vec3 glowColour = mix(base.rgb, vec3(1.0), 0.3);
    vec3 glow = glowColour * (core + halo * 0.4) * _Glow * 2.2;
    o_Colour = Finish(ApplyFog(wall + glow, v_WorldPos), base.a);
}
