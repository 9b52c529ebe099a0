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

// A smooth wave through -1..1 with a period of 1 (close to a sine, without the cost).
float Wave(float x) {
    float t = fract(x) * 2.0 - 1.0;
    return 4.0 * t * (1.0 - abs(t)) * -1.0;
}

float Stars(vec3 dir, float cells) {
    vec2 sphere = vec2(atan(dir.x, dir.z), asin(clamp(dir.y, -1.0, 1.0)));
    vec2 grid = sphere / 3.14159265 * vec2(cells, cells * 0.5);
    vec2 cell = floor(grid);
    // Presence, place across the cell, size and twinkle rate of the cell's star.
    vec4 h = Hash4(cell);
    vec4 more = Hash4(cell + 71.0);
    float present = step(h.x, _StarDensity * 10.0);
    vec2 centre = h.yz * 0.6 + 0.2;
    vec2 offset = fract(grid) - centre;
    float size = 0.06 + 0.1 * h.w;
    float twinkle =
        0.6 + 0.4 * Wave(u_Time * _TwinkleSpeed * (1.0 + more.x * 2.0) * 0.1591549 + more.y);
    float t = clamp(sqrt(dot(offset, offset)) / size, 0.0, 1.0);
    return present * twinkle * (1.0 - t * t * (3.0 - 2.0 * t));
}

void main() {
    vec3 dir = normalize(v_Dir);
    float h = SkyHeight(dir) * 0.5 + 0.5;
    vec3 colour = mix(_BottomColor.rgb, _TopColor.rgb, h * h * (3.0 - 2.0 * h));
    float star = Stars(dir, 260.0) + Stars(dir.zyx, 140.0) * 0.7;
    colour += _StarColor.rgb * star * _StarBrightness;
    // A faint band of light across the sky.
    float across = (dir.y - dir.x * 0.35) * 3.0;
    float band = exp2(-across * across * 1.442695);
    colour += _BottomColor.rgb * band * 0.25;
    o_Colour = FinishSky(colour);
}
