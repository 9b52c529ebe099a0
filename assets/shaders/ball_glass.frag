#version 300 es
// The glass ball ("Orbitune/BallGlass"): a cut-glass look for a faceted model. Each
// facet shows the tint of _Color deepened toward the core, a bright fresnel edge, a hard
// highlight and a faint sparkle that moves as the ball rolls. Opaque, so it sorts and
// depth-tests like the other skins.
// @cull back
precision highp float;
#include "common.glsl"

uniform vec4 _Color;  // = 0.7, 0.9, 1, 1
uniform float _Glossiness;  // = 1

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec3 v_LocalPos;
out vec4 o_Colour;

void main() {
    vec3 viewDir = normalize(v_WorldPos - u_CameraPos);
    vec3 n = normalize(v_Normal);
    float facing = clamp(dot(n, -viewDir), 0.0, 1.0);
    float fresnel = pow(1.0 - facing, 3.0);
    vec3 deep = _Color.rgb * 0.35;
    vec3 colour = mix(deep, _Color.rgb * 1.1, 0.35 + 0.65 * facing * facing);
    colour = SoftLight(colour, n, viewDir, 0.4);
    colour += vec3(0.75, 0.85, 1.0) * fresnel * 0.8;
    colour += vec3(Specular(n, viewDir, 60.0 + 140.0 * _Glossiness)) * 1.2;
    float sparkle = fract(sin(dot(floor(v_LocalPos * 9.0), vec3(12.9898, 78.233, 37.719))) *
                          43758.5453);
    colour += vec3(step(0.93, sparkle) * 0.25);
    o_Colour = Finish(ApplyFog(colour, v_WorldPos), 1.0);
}
