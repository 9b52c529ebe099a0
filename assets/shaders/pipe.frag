#version 300 es
// The tunnel ("Orbitune/Pipe"), seen from inside. _ColorA covers the pipe from its
// origin (local z = 0) up to _SplitPoint world units along its axis, _ColorB the rest,
// so raising _SplitPoint from 0 to 300 spreads _ColorA down a 300-unit pipe. The
// pattern (and _MainTex, if set) scrolls by the integrated _ScrollSpeed (texture units
// per second; uv.x runs round the pipe, uv.y along it).
//   _Pattern 0: _StripeCount spiral stripes; 1: _StripeCount rings along the pipe.
//   _StripeWidth: part of each period that glows; _Glow: how much it glows.
// The pipe fills most of the screen, so its pixels do as little as they can: the
// vertex stage (pipe.vert) prepares every linear term.
// @optional _MainTex
precision highp float;

uniform vec3 u_FogColor;
uniform float u_Brightness;
uniform vec4 _ColorA;  // = 1, 1, 1, 1
uniform vec4 _ColorB;  // = 1, 1, 1, 1
uniform float _StripeWidth;  // = 0.18
uniform float _Glow;  // = 0.35
#if HAS__MainTex
uniform sampler2D _MainTex;
#endif

in vec2 v_Uv;
in float v_Stripe;
in float v_PastSplit;
in vec3 v_ToCamera;
in vec3 v_Normal;
in float v_Fog;
out vec4 o_Colour;

void main() {
    vec4 base = v_PastSplit < 0.0 ? _ColorA : _ColorB;
#if HAS__MainTex
    vec3 wallColour = base.rgb * texture(_MainTex, v_Uv).rgb;
#else
    vec3 wallColour = base.rgb;
#endif

    // Distance to the nearest stripe centre line, 0 on it and 1 half a period away,
    // against the glowing core and halo widths, smoothed over `aa` either side.
    float f = fract(v_Stripe);
    float d = min(f, 1.0 - f) * 2.0;
    float aa = fwidth(v_Stripe) * 2.0 + 0.002;
    float inverseRamp = 0.5 / aa;
    float coreWidth = clamp(_StripeWidth * 0.35, 0.001, 1.0);
    float haloWidth = clamp(_StripeWidth, 0.001, 1.0);
    float tc = clamp((d - coreWidth + aa) * inverseRamp, 0.0, 1.0);
    float th = clamp((d - haloWidth + aa) * inverseRamp, 0.0, 1.0);
    float core = 1.0 - tc * tc * (3.0 - 2.0 * tc);
    float halo = 1.0 - th * th * (3.0 - 2.0 * th);

    // Light from the camera down the tube: walls facing the viewer are brightest.
    float facing = clamp(dot(v_Normal, v_ToCamera) * inversesqrt(dot(v_ToCamera, v_ToCamera)),
                         0.0, 1.0);
    vec3 wall = wallColour * (0.2 + 0.4 * facing);
    vec3 glowColour = base.rgb * 0.7 + 0.3;
    vec3 colour = wall + glowColour * ((core + halo * 0.4) * _Glow * 2.2);

    float fog = clamp(v_Fog, 0.0, 1.0);
    colour = mix(colour, u_FogColor, fog * fog * (3.0 - 2.0 * fog));
    o_Colour = vec4(colour * u_Brightness, base.a);
}
