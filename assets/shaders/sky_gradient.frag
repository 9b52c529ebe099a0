#version 300 es
// A three-colour sky ("Orbitune/SkyGradient"): _TopColor overhead, _HorizonColor at the
// horizon, _BottomColor below; _Exponent shapes how fast the horizon colour gives way.
// @vertex sky
precision highp float;
#include "sky_common.glsl"

uniform vec4 _TopColor;  // = 0.08, 0.12, 0.27, 1
uniform vec4 _HorizonColor;  // = 0.78, 0.42, 0.52, 1
uniform vec4 _BottomColor;  // = 0.17, 0.1, 0.24, 1
uniform float _Exponent;  // = 1

// Where the pipe points, just above the horizon: normalize(vec3(0.0, 0.08, 1.0)).
const vec3 kGlowDirection = vec3(0.0, 0.0797452, 0.9968153);

void main() {
    vec3 dir = normalize(v_Dir);
    float h = SkyHeight(dir);
    float e = max(_Exponent, 0.05);
    vec3 away = h >= 0.0 ? _TopColor.rgb : _BottomColor.rgb;
    vec3 colour = mix(_HorizonColor.rgb, away, pow(abs(h), e));
    // A soft glow where the pipe points: its cosine to the 24th power.
    float g = clamp(dot(dir, kGlowDirection), 0.0, 1.0);
    float g2 = g * g;
    float g4 = g2 * g2;
    float g8 = g4 * g4;
    colour += _HorizonColor.rgb * (g8 * g8 * g8 * 0.35);
    o_Colour = FinishSky(colour);
}
