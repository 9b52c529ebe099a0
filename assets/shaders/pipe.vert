#version 300 es
// The tunnel's vertex stage: everything that is linear along a triangle is worked out
// here, so each pixel only does the stripes, the light and the fog curve.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;

uniform mat4 u_Model;
uniform mat4 u_NormalMatrix;
uniform mat4 u_ViewProj;
uniform vec3 u_CameraPos;
uniform vec2 u_FogRange;
uniform vec2 u_ScrollOffset;

uniform float _SplitPoint;  // = 300
uniform float _Pattern;  // = 0
uniform float _StripeCount;  // = 24
uniform float _Tiling;  // = 1

out vec2 v_Uv;
// Stripe coordinate: a stripe's centre line at every whole number.
out float v_Stripe;
// World units along the pipe's axis beyond _SplitPoint (negative: _ColorA's side).
out float v_PastSplit;
out vec3 v_ToCamera;
out vec3 v_Normal;
// Linear fog coordinate: 0 at the fog's start, 1 at its end (clamped per pixel).
out float v_Fog;

void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    vec2 uv = vec2(a_Uv.x, a_Uv.y * _Tiling) + u_ScrollOffset;
    v_Uv = uv;
    // Spiral stripes wind six times down the pipe; rings sit across it.
    v_Stripe = _Pattern < 0.5 ? uv.x * _StripeCount + uv.y * _StripeCount * 6.0
                              : uv.y * _StripeCount;
    vec3 axis = u_Model[2].xyz;
    float axisLength = length(axis);
    float along = axisLength > 0.0 ? dot(world.xyz - u_Model[3].xyz, axis / axisLength) : 0.0;
    v_PastSplit = along - _SplitPoint;
    v_ToCamera = u_CameraPos - world.xyz;
    v_Normal = normalize(mat3(u_NormalMatrix) * a_Normal);
    // Far from the camera the distance runs almost linearly along a triangle; close to it
    // the fog has not started, so interpolating the distance is as good as measuring it.
    v_Fog = u_FogRange.y > u_FogRange.x
                ? (length(v_ToCamera) - u_FogRange.x) / (u_FogRange.y - u_FogRange.x)
                : -1.0;
    gl_Position = u_ViewProj * world;
}
