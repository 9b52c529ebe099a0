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

void main() {
    float h = SkyHeight(v_Dir);
    float e = max(_Exponent, 0.05);
    vec3 colour = h >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, pow(h, e))
                           : mix(_HorizonColor.rgb, _BottomColor.rgb, pow(-h, e));
    // A soft glow where the pipe points, just above the horizon.
    vec3 dir = normalize(v_Dir);
    float glow = pow(clamp(dot(dir, normalize(vec3(0.0, 0.08, 1.0))), 0.0, 1.0), 24.0);
    colour += _HorizonColor.rgb * glow * 0.35;
    o_Colour = FinishSky(colour);
}
