#version 300 es
// A night sky ("Orbitune/SkyStars"): _TopColor to _BottomColor, with stars in _StarColor.
// _StarDensity is the share of sky cells holding a star; _TwinkleSpeed how fast they
// twinkle; _StarBrightness how bright they shine.
// @vertex sky
precision highp float;
#include "sky_common.glsl"

uniform vec4 _TopColor;  // = 0.02, 0.02, 0.06, 1
uniform vec4 _BottomColor;  // = 0.1, 0.14, 0.31, 1
uniform vec4 _StarColor;  // = 1, 0.96, 0.88, 1
uniform float _StarDensity;  // = 0.004
uniform float _StarBrightness;  // = 1.2
uniform float _TwinkleSpeed;  // = 1.5

float Stars(vec3 dir, float cells) {
    vec2 sphere = vec2(atan(dir.x, dir.z), asin(clamp(dir.y, -1.0, 1.0)));
    vec2 grid = sphere / 3.14159265 * vec2(cells, cells * 0.5);
    vec2 cell = floor(grid);
    float present = step(Hash(cell), _StarDensity * 10.0);
    vec2 centre = vec2(Hash(cell + 17.0), Hash(cell + 31.0)) * 0.6 + 0.2;
    float d = length(fract(grid) - centre);
    float size = 0.06 + 0.1 * Hash(cell + 5.0);
    float twinkle = 0.6 + 0.4 * sin(u_Time * _TwinkleSpeed * (1.0 + Hash(cell + 9.0) * 2.0) +
                                    Hash(cell) * 40.0);
    return present * twinkle * (1.0 - smoothstep(0.0, size, d));
}

void main() {
    vec3 dir = normalize(v_Dir);
    float h = SkyHeight(dir) * 0.5 + 0.5;
    vec3 colour = mix(_BottomColor.rgb, _TopColor.rgb, smoothstep(0.0, 1.0, h));
    float star = Stars(dir, 260.0) + Stars(dir.zyx, 140.0) * 0.7;
    colour += _StarColor.rgb * star * _StarBrightness;
    // A faint band of light across the sky.
    float band = exp(-pow((dir.y - dir.x * 0.35) * 3.0, 2.0));
    colour += _BottomColor.rgb * band * 0.25;
    o_Colour = FinishSky(colour);
}
