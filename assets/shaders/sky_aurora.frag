#version 300 es
// Northern lights ("Orbitune/SkyAurora"): a _TopColor to _BottomColor sky with slow
// curtains of light shading from _AuroraColorA (low) to _AuroraColorB (high), around
// height _BandHeight, moving at _WaveSpeed, as bright as _Intensity.
// @vertex sky
precision highp float;
#include "sky_common.glsl"

uniform vec4 _TopColor;  // = 0.02, 0.04, 0.09, 1
uniform vec4 _BottomColor;  // = 0.05, 0.16, 0.21, 1
uniform vec4 _AuroraColorA;  // = 0.24, 1, 0.69, 1
uniform vec4 _AuroraColorB;  // = 0.54, 0.36, 1, 1
uniform float _WaveSpeed;  // = 0.25
uniform float _Intensity;  // = 0.9
uniform float _BandHeight;  // = 0.55

void main() {
    vec3 dir = normalize(v_Dir);
    float h = SkyHeight(dir);
    vec3 colour = mix(_BottomColor.rgb, _TopColor.rgb, smoothstep(-0.4, 1.0, h));
    float t = u_Time * _WaveSpeed;
    float x = atan(dir.x, dir.z);
    float curtain = 0.0;
    for (int i = 0; i < 3; ++i) {
        float fi = float(i);
        float wave = FastSin(x * (3.0 + fi * 2.3) + t * (1.0 + fi * 0.7) + fi * 1.7) * 0.12 +
                     FastSin(x * (7.0 + fi) - t * 1.3) * 0.05;
        float centre = _BandHeight * 0.5 + wave + fi * 0.08 - 0.08;
        float d = h - centre;
        // Sharp lower edge, long fading rays above: exp(-900 d^2) below, exp(-9 d) above.
        float shape = exp2(d < 0.0 ? d * d * -1298.4255 : d * -12.984255);
        float rays = 0.6 + 0.4 * FastSin(x * 60.0 + fi * 13.0 + t * 2.0);
        curtain += shape * rays * (0.6 - fi * 0.12);
    }
    vec3 aurora = mix(_AuroraColorA.rgb, _AuroraColorB.rgb, clamp((h - _BandHeight * 0.5) * 3.0 + 0.5, 0.0, 1.0));
    colour += aurora * curtain * _Intensity;
    o_Colour = FinishSky(colour);
}
